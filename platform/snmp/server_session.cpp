/*
 * Opens a UDP server transport and wraps it in a net-snmp single session whose callback forwards
 * each received PDU to the ServerSession's handler. The socket is exposed for the owner's poll
 * loop. read() lets net-snmp receive and decode, which calls on_message in turn, and send() hands
 * a PDU back through the same transport.
 */
#include "platform/snmp/server_session.h"

#include <net-snmp/library/large_fd_set.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>

namespace tolmira::snmp::netsnmp {

std::unique_ptr<ServerSession> ServerSession::open(const std::string& address, std::uint16_t port,
                                                   Handler handler) {
  ensure_library();
  const std::string endpoint = udp_endpoint(address, port);
  netsnmp_transport* transport = netsnmp_transport_open_server("tolmira", endpoint.c_str());
  if (transport == nullptr) return nullptr;

  std::unique_ptr<ServerSession> server(new ServerSession());
  server->handler_ = std::move(handler);
  server->fd_ = transport->sock;

  netsnmp_session settings;
  snmp_sess_init(&settings);
  settings.version = SNMP_DEFAULT_VERSION;  // v1 and v2c alike
  settings.callback = &ServerSession::on_message;
  // callback_magic holds the heap address of the ServerSession, which does not change while the
  // unique_ptr owns it, so on_message can reach the handler.
  settings.callback_magic = server.get();
  settings.isAuthoritative = SNMP_SESS_UNKNOWNAUTH;
  // net-snmp owns the transport from here on, also when adding fails.
  server->handle_ = snmp_sess_add(&settings, transport, nullptr, nullptr);
  // On failure the ServerSession is destroyed with handle_ still null, so its destructor closes
  // nothing.
  if (server->handle_ == nullptr) return nullptr;

  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (getsockname(server->fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return nullptr;
  // Reading the bound address gives the port the system chose when port 0 was asked for.
  server->port_ = ntohs(bound.sin_port);
  return server;
}

std::size_t ServerSession::set_receive_buffer(std::size_t bytes) {
  // The request is capped at INT_MAX / 2 so it fits the int that setsockopt takes, even after the
  // Linux kernel doubles it.
  const int size = static_cast<int>(std::min<std::size_t>(bytes, INT_MAX / 2));
  if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  return receive_buffer();
}

std::size_t ServerSession::receive_buffer() const {
  int size = 0;
  socklen_t length = sizeof size;
  if (getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0 || size < 0) return 0;
  return static_cast<std::size_t>(size);
}

ServerSession::~ServerSession() {
  if (handle_ != nullptr) snmp_sess_close(handle_);
}

int ServerSession::on_message(int operation, netsnmp_session*, int, netsnmp_pdu* message, void* magic) {
  if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && message != nullptr) {
    static_cast<ServerSession*>(magic)->handler_(*message);
  }
  return 1;
}

void ServerSession::read() {
  netsnmp_large_fd_set ready;
  // The set is sized fd_ + 1 so that it can hold fd_, the only descriptor marked as ready.
  netsnmp_large_fd_set_init(&ready, fd_ + 1);
  NETSNMP_LARGE_FD_SET(fd_, &ready);
  snmp_sess_read2(handle_, &ready);
  netsnmp_large_fd_set_cleanup(&ready);
}

bool ServerSession::send(PduPtr message) {
  // On failure the PduPtr still owns the message and frees it on return.
  if (snmp_sess_send(handle_, message.get()) == 0) return false;
  message.release();  // sent: net-snmp has freed it
  return true;
}

}  // namespace tolmira::snmp::netsnmp
