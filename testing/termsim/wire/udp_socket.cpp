/*
 * Wraps one IPv4 datagram socket. bind creates it non-blocking and close-on-exec and reads back
 * the port actually bound. The move operations hand the descriptor over and leave -1 behind, so
 * only one object closes it. receive and send_to exchange whole datagrams.
 */
#include "testing/termsim/wire/udp_socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace tolmira::termsim {

std::optional<UdpSocket> UdpSocket::bind(const std::string& address, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) return std::nullopt;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // From here the descriptor is owned, so each failed return below closes it in the destructor.
  UdpSocket socket_owner(fd, 0);
  socklen_t length = sizeof local;
  // getsockname reads back the port that the system chose when port was 0.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return std::nullopt;
  }
  socket_owner.port_ = ntohs(local.sin_port);
  return socket_owner;
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    port_ = other.port_;
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) close(fd_);
}

bool UdpSocket::enable_broadcast() {
  const int on = 1;
  return setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

std::optional<Datagram> UdpSocket::receive() {
  Datagram datagram;
  // A datagram longer than 2048 bytes is cut to this size; recvfrom on a datagram socket drops the
  // rest.
  char buffer[2048];
  socklen_t length = sizeof datagram.sender;
  const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&datagram.sender), &length);
  // Because the socket is non-blocking, an empty queue makes recvfrom fail, which gives none, as
  // does any other error.
  if (n < 0) return std::nullopt;
  datagram.bytes.assign(buffer, static_cast<std::size_t>(n));
  return datagram;
}

bool UdpSocket::send_to(std::string_view bytes, const sockaddr_in& to) {
  // A partial send counts as a failure.
  return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
         static_cast<ssize_t>(bytes.size());
}

}  // namespace tolmira::termsim
