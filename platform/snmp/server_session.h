#pragma once
// A UDP endpoint served through net-snmp's single-session API: every SNMP v1
// or v2c message that arrives is decoded by the library and handed to the
// handler on the thread that calls read(). The owner waits on fd() (poll)
// in its own loop, so that its stop can end the wait.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/snmp/netsnmp_glue.h"

namespace tolmira::snmp::netsnmp {

class ServerSession {
 public:
  // The handler sees each decoded message; net-snmp frees it afterwards.
  using Handler = std::function<void(netsnmp_pdu& message)>;

  // Binds address:port (port 0: a free port chosen by the system). Null when
  // the endpoint cannot be opened (address not local, port taken, ...).
  static std::unique_ptr<ServerSession> open(const std::string& address, std::uint16_t port,
                                             Handler handler);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  int fd() const { return fd_; }
  std::uint16_t port() const { return port_; }

  // Asks the kernel for a receive buffer of `bytes`, beyond the system's
  // limit (net.core.rmem_max) where the process may (CAP_NET_ADMIN), else
  // up to that limit. Returns the size the kernel then reports.
  std::size_t set_receive_buffer(std::size_t bytes);
  std::size_t receive_buffer() const;

  // Reads the datagrams waiting on fd() and dispatches them to the handler.
  void read();

  // Sends a message through this endpoint; a response goes back to the
  // sender of the request it was cloned from. False when it could not be
  // sent; the message is consumed either way.
  bool send(PduPtr message);

 private:
  ServerSession() = default;
  static int on_message(int operation, netsnmp_session* session, int request_id, netsnmp_pdu* message,
                        void* magic);

  void* handle_ = nullptr;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  Handler handler_;
};

}  // namespace tolmira::snmp::netsnmp
