/*
 * Takes the datagrams already queued on a UdpSocket with one recvmmsg call and fills the caller's
 * slots with each one's length, truncation, source, arrival and receive time. Each slot gets its
 * own iovec, source address and control buffer, sized for IP_PKTINFO plus a nanosecond timestamp.
 * The two setters turn on the socket options that make the kernel deliver that control data.
 */
#include "platform/net/socket/udp_batch.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/net/address.h"

namespace tolmira::net {

namespace {

// At most this many datagrams per system call.
constexpr std::size_t kMostPerCall = 64;
// Room for both control messages a datagram can carry here: its arrival and its SO_TIMESTAMPNS
// time.
constexpr std::size_t kControlBytes = CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(timespec));

// The arrival and receive time a received message's control data tells.
void read_control(msghdr& message, DatagramSlot& slot) {
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
      in_pktinfo info{};
      std::memcpy(&info, CMSG_DATA(header), sizeof info);
      slot.arrival = {info.ipi_ifindex, to_host_order(info.ipi_spec_dst.s_addr)};
    } else if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS) {
      timespec stamp{};
      std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
      // Seconds plus nanoseconds since the epoch, converted to the system clock's own tick.
      slot.received =
          std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
              std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
    }
  }
}

}  // namespace

int set_report_receive_time(const UdpSocket& socket, bool on) {
  const int value = on ? 1 : 0;
  return ::setsockopt(socket.socket().native(), SOL_SOCKET, SO_TIMESTAMPNS, &value, sizeof value) == 0 ? 0 : errno;
}

int set_receive_buffer(const UdpSocket& socket, int bytes) {
  // The kernel may adjust or cap the size asked for; this returns only success or errno, not the
  // size that was set.
  return ::setsockopt(socket.socket().native(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0 ? 0 : errno;
}

int receive_waiting(const UdpSocket& socket, std::span<DatagramSlot> slots) {
  // At most 64 slots are used per call. With 100 slots, slots 64 to 99 stay untouched.
  const std::size_t count = std::min(slots.size(), kMostPerCall);
  std::array<mmsghdr, kMostPerCall> messages{};
  std::array<iovec, kMostPerCall> parts{};
  std::array<sockaddr_in, kMostPerCall> sources{};
  alignas(cmsghdr) std::array<std::array<unsigned char, kControlBytes>, kMostPerCall> controls;
  for (std::size_t i = 0; i < count; ++i) {
    parts[i] = {slots[i].buffer.data(), slots[i].buffer.size()};
    msghdr& header = messages[i].msg_hdr;
    header.msg_name = &sources[i];
    header.msg_namelen = sizeof sources[i];
    header.msg_iov = &parts[i];
    header.msg_iovlen = 1;
    header.msg_control = controls[i].data();
    header.msg_controllen = controls[i].size();
  }
  int received = 0;
  for (;;) {
    received =
        ::recvmmsg(socket.socket().native(), messages.data(), static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
    if (received >= 0) break;
    if (errno == EINTR) continue;
    // An empty queue gives 0, not an error; any other failure comes back as -errno.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -errno;
  }
  // When no SCM_TIMESTAMPNS message came, the received time is the moment the call returned.
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < received; ++i) {
    DatagramSlot& slot = slots[static_cast<std::size_t>(i)];
    msghdr& header = messages[static_cast<std::size_t>(i)].msg_hdr;
    slot.bytes = messages[static_cast<std::size_t>(i)].msg_len;
    // MSG_TRUNC in msg_flags marks a datagram longer than its buffer; bytes then counts only the
    // part stored.
    slot.truncated = (header.msg_flags & MSG_TRUNC) != 0;
    slot.source = to_host_order(sources[static_cast<std::size_t>(i)].sin_addr.s_addr);
    slot.source_port = ntohs(sources[static_cast<std::size_t>(i)].sin_port);
    // The arrival is cleared first, so a reused slot keeps no arrival from an earlier datagram
    // when no IP_PKTINFO comes.
    slot.arrival = {};
    slot.received = now;
    read_control(header, slot);
  }
  return received;
}

}  // namespace tolmira::net
