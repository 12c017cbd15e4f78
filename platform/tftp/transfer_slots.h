#pragma once
// Whether a read request may start its transfer now. The server runs a few
// transfers at a time, and a client address a few of them. A transfer holds
// its place from its start on, except a silent one: a transfer whose first
// packet has had no acknowledgement by its first retransmission time-out. A
// client that never answers cannot be told from a forged address, so its
// transfer goes on sending only while nobody needs its place; a request
// that finds every place held waits for the first of them to fall silent,
// and is refused at once only when none of them can.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tolmira::tftp {

using SlotClock = std::chrono::steady_clock;

// Transfers served at the same time.
inline constexpr std::size_t kMaxTransfers = 32;
// Transfers served to one client address at the same time, so that one
// client cannot take every transfer: a boot client reads one file after the
// other, and the margin covers a request it sent again before the server
// answered the first.
inline constexpr std::size_t kMaxTransfersPerClient = 4;

// A running transfer, as the decision sees it.
struct SlotHolder {
  std::uint32_t client = 0;
  bool acknowledged = false;  // its client has answered at least once
  SlotClock::time_point silentFrom;  // when it falls silent unless acknowledged
};

struct Placement {
  enum Kind { start, wait, serverBusy, clientBusy };
  Kind kind = start;
  // start: the silent transfer (an index of `running`) to end first, so that
  // no more than kMaxTransfers run.
  std::optional<std::size_t> reclaim;
  // wait: when to decide again.
  SlotClock::time_point retryAt;
};

Placement PlaceTransfer(std::span<const SlotHolder> running, std::uint32_t client, SlotClock::time_point now);

}  // namespace tolmira::tftp
