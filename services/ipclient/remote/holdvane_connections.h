#pragma once
// The connections that the end-pause listener holds, within bounds that
// keep hosts on the terminals' network from silencing it: each connection
// has a few seconds for each whole packet, one address holds only a few, and
// when every place is taken the connection that has waited longest for its
// packet makes room for a newcomer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net/socket/tcp.h"

// Places for connections (the listening socket takes one more).
inline constexpr std::size_t kHoldvaneConnections = 63;
// Connections that one address may hold at once.
inline constexpr std::size_t kHoldvaneConnectionsPerAddress = 4;
// How long a connection has for each whole packet.
inline constexpr std::chrono::seconds kHoldvanePacketTime{5};

struct HoldvaneConnection {
  tolmira::net::Socket socket;
  std::uint32_t peer = 0;              // host order
  std::vector<std::uint8_t> received;  // the packet so far
  // Answered a packet that was not a report: read until the peer closes.
  bool closing = false;
  // The next whole packet (or, when closing, the peer's close) is due by then.
  std::chrono::steady_clock::time_point due;
};

// The connections that the listener closed on its own, by reason.
struct HoldvaneCloses {
  std::uint64_t silent = 0;      // no whole packet in time
  std::uint64_t crowded = 0;     // beyond its address's share
  std::uint64_t displaced = 0;   // the one that waited longest, to make room
  std::uint64_t cut = 0;         // the peer closed within a packet
  std::uint64_t unanswered = 0;  // a reply could not be sent at once

  bool Any() const { return silent + crowded + displaced + cut + unanswered > 0; }
};

class HoldvaneConnections {
 public:
  using Clock = std::chrono::steady_clock;

  explicit HoldvaneConnections(Clock::duration packetTime) : m_packetTime(packetTime) {}

  // Takes an accepted connection and returns it (valid until the next
  // change of the table); null, the connection closed, when its address
  // holds its share already. When every place is taken, the connection that
  // has waited longest for its packet is closed to make room.
  HoldvaneConnection* Admit(tolmira::net::Connection accepted, Clock::time_point now);
  // Gives a connection that was answered the time for its next packet.
  void Answered(HoldvaneConnection& connection, Clock::time_point now) const;
  // Closes the connections whose time ran out.
  void CloseOverdue(Clock::time_point now);
  // Forgets the connections whose sockets were closed.
  void DropClosed();

  // The earliest time at which a connection's time runs out;
  // Clock::time_point::max() when none is held.
  Clock::time_point NextDue() const;
  // The connections in the order of admission; a closed one stays until
  // DropClosed.
  std::vector<HoldvaneConnection>& Held() { return m_held; }

  // Closes a connection; with a reason, counted for the summary.
  void Close(HoldvaneConnection& connection, std::uint64_t HoldvaneCloses::*reason = nullptr);
  // What was closed for a reason since the last call.
  HoldvaneCloses TakeCloses();

 private:
  Clock::duration m_packetTime;
  std::vector<HoldvaneConnection> m_held;
  HoldvaneCloses m_closes;
};
