#pragma once
// TCP connections and listeners over IPv4.

#include <cstdint>

#include "platform/net/socket/socket.h"

namespace tolmira::net {

// An accepted connection.
struct Connection {
  Socket socket;  // valid only when result.ok()
  IoResult result;
  std::uint32_t peer = 0;  // host order
  std::uint16_t peer_port = 0;
};

// A new, unconnected TCP socket; invalid (errno set) when the system has
// none to give.
Socket make_tcp_socket();

// Connects `socket` to `address` (host order) and `port` within `timeout`.
// Failures: `error` with errno (e.g. ECONNREFUSED), `timeout`, `interrupted`.
IoResult connect_tcp(const Socket& socket, std::uint32_t address, std::uint16_t port,
                     Milliseconds timeout, const Interrupter* stop);

// A listening TCP socket. Port 0 asks the system for a free port.
class TcpListener {
 public:
  // Binds to `address` (host order; kAnyAddress for every local address)
  // and `port` and listens. On failure `valid()` is false and `error()`
  // holds errno.
  TcpListener(std::uint32_t address, std::uint16_t port, int backlog);

  bool valid() const { return socket_.valid(); }
  int error() const { return error_; }
  std::uint16_t port() const { return port_; }
  const Socket& socket() const { return socket_; }

  // Waits for and accepts one connection.
  Connection accept(Milliseconds timeout, const Interrupter* stop) const;

 private:
  Socket socket_;
  std::uint16_t port_ = 0;
  int error_ = 0;
};

}  // namespace tolmira::net
