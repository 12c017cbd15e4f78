#pragma once
// Receiving the datagrams that wait on a UDP socket several at a time
// (recvmmsg), each with the time the system received it, so that a server
// under load reads its queue in few system calls and knows how long each
// datagram waited in the socket before it was read.
#include <chrono>
#include <cstdint>
#include <span>

#include "platform/net/socket/udp.h"

namespace tolmira::net {

// One datagram's place: the caller's buffer, and what the receive filled in.
struct DatagramSlot {
  std::span<std::uint8_t> buffer;
  std::size_t bytes = 0;     // the datagram's length, cut to the buffer
  bool truncated = false;    // the datagram was longer than the buffer
  std::uint32_t source = 0;  // host order
  std::uint16_t source_port = 0;
  Arrival arrival{};  // when the socket reports arrivals
  // When the system received it (the system clock), when the socket
  // reports receive times; otherwise when it was read.
  std::chrono::system_clock::time_point received{};
};

// Makes each datagram tell when the system received it (SO_TIMESTAMPNS).
// Returns 0 or errno.
int set_report_receive_time(const UdpSocket& socket, bool on);

// Sets the socket's receive buffer to at least `bytes` (what the system
// allows). Returns 0 or errno.
int set_receive_buffer(const UdpSocket& socket, int bytes);

// Receives, without waiting, the datagrams waiting on the socket into the
// slots in order (at most as many as there are slots). Returns the number
// received (0 when none waits), or -errno.
int receive_waiting(const UdpSocket& socket, std::span<DatagramSlot> slots);

}  // namespace tolmira::net
