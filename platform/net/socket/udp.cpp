/*
 * Wraps a non-blocking IPv4 UDP socket with its options, single and batched sends, and a bounded
 * receive. With IP_PKTINFO on, receive_from reads each datagram's Arrival from its control data,
 * and send_to can hand an Arrival back as IP_PKTINFO to set the outgoing interface and source
 * address. Batched sends go through sendmmsg in groups of at most 64, each datagram gathered from
 * two buffers. send_batch_to repeats send_batch_now and waits for buffer space between tries,
 * until all datagrams are sent or the deadline passes.
 */
#include "platform/net/socket/udp.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/net/address.h"

namespace tolmira::net {

namespace {

// The arrival a received message's IP_PKTINFO tells, if it carries one.
Arrival arrival_of(msghdr& message) {
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
    // Any other control message, such as a timestamp, is skipped.
    if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_PKTINFO) continue;
    in_pktinfo info{};
    std::memcpy(&info, CMSG_DATA(header), sizeof info);
    // ipi_ifindex is the interface the datagram came in on and ipi_spec_dst the local address it
    // was taken for; the address is turned into host order.
    return {info.ipi_ifindex, to_host_order(info.ipi_spec_dst.s_addr)};
  }
  return {};
}

}  // namespace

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
  // Before bind and before any send the socket may have no local port yet; a failed query also
  // gives 0.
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

int UdpSocket::set_report_arrival(bool on) {
  const int value = on ? 1 : 0;
  return ::setsockopt(socket_.native(), IPPROTO_IP, IP_PKTINFO, &value, sizeof value) == 0 ? 0 : errno;
}

int UdpSocket::send_to(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> data) const {
  // An empty Arrival has both fields zero, so no control data is attached and the routing table
  // decides.
  return send_to(address, port, data, Arrival{});
}

int UdpSocket::send_to(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> data,
                       const Arrival& way) const {
  sockaddr_in target = make_sockaddr(address, port);
  iovec part{const_cast<std::uint8_t*>(data.data()), data.size()};
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = &target;
  message.msg_namelen = sizeof target;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Control data is attached only when the way names something; a zero field inside it is passed
  // on as zero, leaving that choice to the system.
  if (way.interface_index != 0 || way.local_address != 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = way.interface_index;
    info.ipi_spec_dst.s_addr = to_network_order(way.local_address);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
  }
  for (;;) {
    // On this non-blocking socket a full send buffer comes back as EAGAIN at once; only EINTR is
    // retried.
    if (::sendmsg(socket_.native(), &message, MSG_NOSIGNAL) >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int UdpSocket::send_batch_to(std::uint32_t address, std::uint16_t port, std::span<const Parts> datagrams,
                             Milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t sent = 0;
  for (;;) {
    // Each round resumes at the first datagram not yet sent: after 100 of 300 went, the next call
    // starts at index 100.
    const IoResult result = send_batch_now(address, port, datagrams.subspan(sent));
    if (result.status == IoStatus::error) return result.error;
    if (result.ok()) return 0;
    sent += result.bytes;
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
    // When the deadline has passed with datagrams still left, the result is ETIMEDOUT.
    if (left.count() <= 0) return ETIMEDOUT;
    const IoResult waited = wait_writable(socket_, left, nullptr);
    // When the wait itself times out, the loop tries again and the deadline check above ends it.
    if (waited.status == IoStatus::error) return waited.error;
  }
}

IoResult UdpSocket::send_batch_now(std::uint32_t address, std::uint16_t port,
                                   std::span<const Parts> datagrams) const {
  // Up to this many datagrams per system call, their headers on the stack.
  constexpr std::size_t kMostPerCall = 64;
  sockaddr_in target = make_sockaddr(address, port);
  // Two iovec entries per message, head then body, so each datagram is their concatenation.
  std::array<iovec, 2 * kMostPerCall> parts;
  std::array<mmsghdr, kMostPerCall> messages;
  std::size_t sent = 0;
  while (sent < datagrams.size()) {
    const std::size_t batch = std::min(datagrams.size() - sent, kMostPerCall);
    for (std::size_t i = 0; i < batch; ++i) {
      const Parts& datagram = datagrams[sent + i];
      parts[2 * i] = {const_cast<std::uint8_t*>(datagram.head.data()), datagram.head.size()};
      parts[2 * i + 1] = {const_cast<std::uint8_t*>(datagram.body.data()), datagram.body.size()};
      messages[i] = {};
      // Every message points at the same target, and the arrays are refilled for each group of up
      // to 64.
      messages[i].msg_hdr.msg_name = &target;
      messages[i].msg_hdr.msg_namelen = sizeof target;
      messages[i].msg_hdr.msg_iov = &parts[2 * i];
      messages[i].msg_hdr.msg_iovlen = 2;
    }
    const int n = ::sendmmsg(socket_.native(), messages.data(), static_cast<unsigned>(batch), MSG_NOSIGNAL);
    if (n >= 0) {  // at least one, or -1 when the first could not be sent
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {IoStatus::error, sent, errno};
    // EAGAIN means the buffer is full. The timeout status carries the count sent so far, so
    // send_batch_to can wait and resume from there.
    return {IoStatus::timeout, sent};
  }
  return {IoStatus::ok, sent};
}

Datagram UdpSocket::receive_from(std::span<std::uint8_t> buffer, Milliseconds timeout,
                                 const Interrupter* stop) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
    // A deadline that has passed becomes 0, which still allows one check that does not block.
    IoResult waited = wait_readable(socket_, left.count() > 0 ? left : Milliseconds(0), stop);
    if (!waited.ok()) return {waited};
    sockaddr_in source{};
    iovec part{buffer.data(), buffer.size()};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &source;
    message.msg_namelen = sizeof source;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // A datagram longer than the buffer is cut, and n is the part stored. An n of 0 is an empty
    // datagram, not an end of stream.
    const auto n = ::recvmsg(socket_.native(), &message, MSG_DONTWAIT);
    if (n >= 0) {
      return {{IoStatus::ok, static_cast<std::size_t>(n)}, to_host_order(source.sin_addr.s_addr),
              ntohs(source.sin_port), arrival_of(message)};
    }
    // EAGAIN after a readiness report means the datagram was already gone; the loop waits again
    // with the time left.
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return {{IoStatus::error, 0, errno}};
  }
}

}  // namespace tolmira::net
