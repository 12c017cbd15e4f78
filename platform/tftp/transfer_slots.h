#pragma once
// Whether a read request may start its transfer now. The server runs a few
// transfers at a time, and a client address a few of them. A transfer keeps
// its place only while it moves, that is while its client acknowledges
// something new:
// - It falls silent when its client has not answered within its first
//   retransmission time-out (at most the default one) of its start or of its
//   last move. A client that never answers cannot be told from a forged
//   address, and one that stops answering may be gone, so a silent transfer
//   goes on sending only while nobody needs its place.
// - It falls behind when it has made fewer than kPaceMoves moves in the last
//   kPaceWindow: a boot client moves many times a second, and even a slow
//   reader of one block a second keeps up, while a client that acknowledges a
//   block now and then to hold its place does not.
// A request that finds every place held takes the place of a silent transfer
// (the one silent longest), else of one that fell behind (the one that moved
// least lately: whose kPaceMoves-th last move is the oldest), else it waits
// for the first of them to fall silent or behind. A transfer that moves at
// its pace is never ended for a new request: that would start one that may
// not move in place of one that does, and under a storm of requests end
// every transfer before it completes.
//
// Moves are counted in acknowledgements, not in blocks or bytes: each costs
// its client a round trip, whereas a larger block or window brings more
// blocks or bytes per acknowledgement without the client answering any more
// often (and a client that forges acknowledgements need not even receive
// what it acknowledges).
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
// The pace a transfer keeps to hold its place against a request: kPaceMoves
// moves within kPaceWindow (a new transfer has kPaceWindow from its start).
inline constexpr std::size_t kPaceMoves = 4;
inline constexpr std::chrono::seconds kPaceWindow{5};

// A running transfer, as the decision sees it.
struct SlotHolder {
  std::uint32_t client = 0;
  bool acknowledged = false;         // its client has answered at least once
  SlotClock::time_point silentFrom;  // when it falls silent unless its client answers before
  // Its kPaceMoves-th last move; its start while it has made fewer.
  SlotClock::time_point paceMark;
};

struct Placement {
  enum Kind { start, wait };
  Kind kind = start;
  // start: the transfer (an index of `running`) to end first, so that no
  // more than kMaxTransfers run, or that the client keeps to its share.
  std::optional<std::size_t> reclaim;
  // wait: when to decide again, and whether the client's own transfers hold
  // every place of its share (else every place of the server is held).
  SlotClock::time_point retryAt;
  bool byClient = false;
};

Placement PlaceTransfer(std::span<const SlotHolder> running, std::uint32_t client, SlotClock::time_point now);

}  // namespace tolmira::tftp
