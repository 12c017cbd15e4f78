/*
 * Creates non-blocking IPv4 TCP sockets, connects them within a time bound, and listens and
 * accepts using the waits of socket.h. connect_tcp starts a non-blocking connect and finishes it
 * by waiting until the socket is writable and then reading SO_ERROR. TcpListener binds, listens
 * and reads back its port in the constructor; accept waits until the socket is readable before
 * each accept4.
 */
#include "platform/net/socket/tcp.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/net/address.h"

namespace tolmira::net {

Socket make_tcp_socket() { return Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)); }

IoResult connect_tcp(const Socket& socket, std::uint32_t address, std::uint16_t port,
                     Milliseconds timeout, const Interrupter* stop) {
  const sockaddr_in target = make_sockaddr(address, port);
  // A non-blocking connect may finish at once, for example to a local peer; any errno other than
  // EINPROGRESS is a failure.
  if (::connect(socket.native(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
    return {IoStatus::ok};
  }
  if (errno != EINPROGRESS) return {IoStatus::error, 0, errno};
  // Writable means the attempt has ended; SO_ERROR says how.
  IoResult waited = wait_writable(socket, timeout, stop);
  if (!waited.ok()) return waited;
  int failure = 0;
  socklen_t length = sizeof failure;
  // If the option itself cannot be read, that call's errno is taken as the failure.
  if (::getsockopt(socket.native(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0) failure = errno;
  if (failure != 0) return {IoStatus::error, 0, failure};
  return {IoStatus::ok};
}

TcpListener::TcpListener(std::uint32_t address, std::uint16_t port, int backlog) {
  Socket socket = make_tcp_socket();
  if (!socket.valid()) {
    error_ = errno;
    return;
  }
  const int on = 1;
  ::setsockopt(socket.native(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local = make_sockaddr(address, port);
  socklen_t length = sizeof local;
  if (::bind(socket.native(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(socket.native(), backlog) != 0 ||
      ::getsockname(socket.native(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    error_ = errno;
    return;
  }
  port_ = ntohs(local.sin_port);
  // The socket is moved in only after every step succeeded, so valid() is false after any failure.
  socket_ = std::move(socket);
}

Connection TcpListener::accept(Milliseconds timeout, const Interrupter* stop) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
    IoResult waited = wait_readable(socket_, std::max(left, Milliseconds(0)), stop);
    if (!waited.ok()) return {Socket(), waited};
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    Socket accepted(::accept4(socket_.native(), reinterpret_cast<sockaddr*>(&peer), &length,
                              SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (accepted.valid()) {
      return {std::move(accepted), {IoStatus::ok}, to_host_order(peer.sin_addr.s_addr), ntohs(peer.sin_port)};
    }
    // The queue can be empty again after the wait, or the peer may have given up (ECONNABORTED);
    // these retry with the time left.
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
      return {Socket(), {IoStatus::error, 0, errno}};
    }
  }
}

}  // namespace tolmira::net
