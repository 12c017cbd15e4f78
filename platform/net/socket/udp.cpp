#include "platform/net/socket/udp.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/net/address.h"

namespace tolmira::net {

UdpSocket::UdpSocket() : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
  if (!socket_.valid()) error_ = errno;
}

int UdpSocket::bind(std::uint32_t address, std::uint16_t port) {
  const sockaddr_in local = make_sockaddr(address, port);
  return ::bind(socket_.native(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ? 0 : errno;
}

std::uint16_t UdpSocket::port() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(socket_.native(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

int UdpSocket::set_broadcast(bool on) {
  const int value = on ? 1 : 0;
  return ::setsockopt(socket_.native(), SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0 ? 0 : errno;
}

int UdpSocket::set_reuse_address(bool on) {
  const int value = on ? 1 : 0;
  return ::setsockopt(socket_.native(), SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) == 0 ? 0 : errno;
}

int UdpSocket::send_to(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> data) const {
  const sockaddr_in target = make_sockaddr(address, port);
  for (;;) {
    const auto n = ::sendto(socket_.native(), data.data(), data.size(), MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (n >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

Datagram UdpSocket::receive_from(std::span<std::uint8_t> buffer, Milliseconds timeout,
                                 const Interrupter* stop) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
    IoResult waited = wait_readable(socket_, left.count() > 0 ? left : Milliseconds(0), stop);
    if (!waited.ok()) return {waited};
    sockaddr_in source{};
    socklen_t length = sizeof source;
    const auto n = ::recvfrom(socket_.native(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                              reinterpret_cast<sockaddr*>(&source), &length);
    if (n >= 0) {
      return {{IoStatus::ok, static_cast<std::size_t>(n)}, to_host_order(source.sin_addr.s_addr),
              ntohs(source.sin_port)};
    }
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return {{IoStatus::error, 0, errno}};
  }
}

}  // namespace tolmira::net
