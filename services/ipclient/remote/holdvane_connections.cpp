/*
 * Keeps the listener's table of held connections, each with a deadline for its next packet, within
 * a limit per address and a limit in total. Admit counts the open sockets of the same peer, then
 * drops closed entries before checking capacity. Close only closes a socket and never erases it,
 * so the vector keeps its shape while a caller walks Held(). Closes made for a reason are tallied
 * in m_closes until TakeCloses hands them out and resets them.
 */
#include "services/ipclient/remote/holdvane_connections.h"

#include <algorithm>
#include <utility>

HoldvaneConnection* HoldvaneConnections::Admit(tolmira::net::Connection accepted, Clock::time_point now) {
  // Only open sockets count, so closed entries that have not yet been dropped use up no share of
  // an address.
  const auto sameAddress = std::count_if(m_held.begin(), m_held.end(), [&](const HoldvaneConnection& held) {
    return held.socket.valid() && held.peer == accepted.peer;
  });
  if (static_cast<std::size_t>(sameAddress) >= kHoldvaneConnectionsPerAddress) {
    ++m_closes.crowded;
    return nullptr;  // the accepted socket closes here
  }
  DropClosed();
  if (m_held.size() >= kHoldvaneConnections) {
    // The earliest due belongs to the connection that has waited longest for its packet; it is
    // erased and counted as displaced.
    const auto longest =
        std::min_element(m_held.begin(), m_held.end(),
                         [](const HoldvaneConnection& a, const HoldvaneConnection& b) { return a.due < b.due; });
    ++m_closes.displaced;
    m_held.erase(longest);
  }
  m_held.push_back({std::move(accepted.socket), accepted.peer, {}, false, now + m_packetTime});
  // The pointer is to the vector's last element; the next push_back or erase invalidates it.
  return &m_held.back();
}

void HoldvaneConnections::Answered(HoldvaneConnection& connection, Clock::time_point now) const {
  connection.due = now + m_packetTime;
}

void HoldvaneConnections::CloseOverdue(Clock::time_point now) {
  for (HoldvaneConnection& held : m_held) {
    // A connection that is due exactly now is closed as well.
    if (held.socket.valid() && held.due <= now) Close(held, &HoldvaneCloses::silent);
  }
}

void HoldvaneConnections::DropClosed() {
  std::erase_if(m_held, [](const HoldvaneConnection& held) { return !held.socket.valid(); });
}

HoldvaneConnections::Clock::time_point HoldvaneConnections::NextDue() const {
  // Closed entries are skipped; with none open the result stays time_point::max().
  Clock::time_point next = Clock::time_point::max();
  for (const HoldvaneConnection& held : m_held) {
    if (held.socket.valid()) next = std::min(next, held.due);
  }
  return next;
}

void HoldvaneConnections::Close(HoldvaneConnection& connection, std::uint64_t HoldvaneCloses::*reason) {
  connection.socket.close();
  // Without a reason the connection closes uncounted, as when a peer finishes normally.
  if (reason != nullptr) ++(m_closes.*reason);
}

HoldvaneCloses HoldvaneConnections::TakeCloses() { return std::exchange(m_closes, {}); }
