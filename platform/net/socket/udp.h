#pragma once
// UDP datagram sockets over IPv4.

#include <cstdint>
#include <span>

#include "platform/net/socket/socket.h"

namespace tolmira::net {

// Where a datagram came in: the interface and the local address that answers
// on it. Both are 0 unless the socket reports arrivals.
struct Arrival {
  int interface_index = 0;
  std::uint32_t local_address = 0;  // host order
};

struct Datagram {
  IoResult result;             // bytes = the datagram's length (cut to the buffer)
  std::uint32_t source = 0;    // host order
  std::uint16_t source_port = 0;
  Arrival arrival{};
};

class UdpSocket {
 public:
  // An unbound socket; `valid()` is false (and `error()` holds errno) when
  // the system has none to give.
  UdpSocket();

  bool valid() const { return socket_.valid(); }
  int error() const { return error_; }
  const Socket& socket() const { return socket_; }

  // Binds to `address` (host order) and `port` (0: any free port). Returns
  // 0 or errno.
  int bind(std::uint32_t address, std::uint16_t port);
  // The bound port (after bind or the first send), 0 when unknown.
  std::uint16_t port() const;
  // Allows sending to broadcast addresses. Returns 0 or errno.
  int set_broadcast(bool on);
  // Lets other sockets that allow it bind the same port (before bind); each
  // of them receives the broadcasts to it. Returns 0 or errno.
  int set_reuse_address(bool on);
  // Makes each received datagram tell its Arrival (IP_PKTINFO). Returns 0 or
  // errno.
  int set_report_arrival(bool on);

  // Sends one datagram; 0 or errno.
  int send_to(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> data) const;
  // Sends one datagram out of `way`'s interface from its local address, as
  // an answer to a datagram that arrived that way leaves (whatever the routing
  // table says, so a broadcast needs no default route); a zero field leaves
  // that choice to the routing table. 0 or errno.
  int send_to(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> data,
              const Arrival& way) const;
  // Sends the datagrams in order to one peer, each joined from its two parts
  // (a header and a payload, say), with as few system calls as the system
  // allows, waiting up to `timeout` in all while the send buffer is full.
  // 0 or errno (ETIMEDOUT when the buffer stayed full).
  struct Parts {
    std::span<const std::uint8_t> head;
    std::span<const std::uint8_t> body;
  };
  int send_batch_to(std::uint32_t address, std::uint16_t port, std::span<const Parts> datagrams,
                    Milliseconds timeout) const;
  // Sends the datagrams in order as far as the send buffer takes them now,
  // without waiting: `ok` when all went, `timeout` when the buffer filled
  // first, else `error`; `bytes` counts the datagrams sent.
  IoResult send_batch_now(std::uint32_t address, std::uint16_t port, std::span<const Parts> datagrams) const;
  // Waits for and receives one datagram.
  Datagram receive_from(std::span<std::uint8_t> buffer, Milliseconds timeout, const Interrupter* stop) const;

 private:
  Socket socket_;
  int error_ = 0;
};

}  // namespace tolmira::net
