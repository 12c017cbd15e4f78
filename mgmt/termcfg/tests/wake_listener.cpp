/*
 * Listens for the test's UDP packets on one port of every local IPv4 address, with IP_PKTINFO
 * turned on so each datagram also reports the address it was sent to. Receive calls ReceiveOne
 * repeatedly until it has the requested count, waiting up to `wait` for each packet, then keeps
 * taking extras until `grace` passes with nothing new. That lets a test see surplus packets as
 * well as missing ones. The listener owns its socket and closes it on destruction, and
 * Destinations reduces the result to the address list that tests compare.
 */
#include "mgmt/termcfg/tests/wake_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace nostel_testing {

namespace {

// Gives nullopt when poll times out or fails, or when recvmsg fails. A datagram longer than the
// 2048-byte buffer is truncated to fit.
std::optional<ReceivedPacket> ReceiveOne(int fd, std::chrono::milliseconds wait) {
  pollfd ready{fd, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(wait.count())) != 1) return std::nullopt;
  std::vector<std::uint8_t> buffer(2048);
  // The control buffer holds exactly one in_pktinfo message and is aligned for cmsghdr, as the
  // CMSG macros require.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  iovec data{buffer.data(), buffer.size()};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  // poll has already reported data, so MSG_DONTWAIT cannot turn a race into an indefinite block.
  const ssize_t n = recvmsg(fd, &message, MSG_DONTWAIT);
  if (n < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  // The destination stays "?" if no IP_PKTINFO message came with the datagram.
  ReceivedPacket packet{"?", std::move(buffer)};
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
      in_pktinfo info{};
      // The data is copied out because CMSG_DATA need not be aligned for in_pktinfo.
      std::memcpy(&info, CMSG_DATA(header), sizeof info);
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
      packet.destination = text;
    }
  }
  return packet;
}

}  // namespace

WakeListener::WakeListener(std::uint16_t port) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // A failure at any step closes the socket and throws, so a constructed listener always holds a
  // bound socket.
  if (fd_ < 0 || setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
      bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd_ >= 0) close(fd_);
    throw std::runtime_error("cannot listen on UDP port " + std::to_string(port));
  }
}

WakeListener::~WakeListener() { close(fd_); }

std::vector<ReceivedPacket> WakeListener::Receive(std::size_t count, std::chrono::milliseconds wait,
                                                  std::chrono::milliseconds grace) {
  std::vector<ReceivedPacket> packets;
  while (packets.size() < count) {
    auto packet = ReceiveOne(fd_, wait);
    // A timed-out wait ends the call early, returning fewer packets than `count`.
    if (!packet) return packets;
    packets.push_back(std::move(*packet));
  }
  while (auto extra = ReceiveOne(fd_, grace)) packets.push_back(std::move(*extra));
  return packets;
}

std::vector<std::string> Destinations(const std::vector<ReceivedPacket>& packets) {
  std::vector<std::string> destinations;
  for (const auto& packet : packets) destinations.push_back(packet.destination);
  return destinations;
}

}  // namespace nostel_testing
