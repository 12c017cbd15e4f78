#pragma once
// Whether a read request may start its transfer now. The server has
// thousands of places, and a client address a fair share of them, so that a
// few addresses cannot take every place:
// - A request starts when a place is free both in the server and in its
//   client's share.
// - Else it takes the place of a transfer whose client has never answered
//   and that has waited for an answer past its first retransmission time-out
//   (at most the default one): a client that never answers cannot be told
//   from a forged address, so such a transfer goes on sending only while
//   nobody needs its place. The one waiting longest goes first.
// - Else it is ignored, not refused: a boot client that gets an error stops,
//   whereas one that gets no answer asks again a little later.
// A transfer whose client has answered keeps its place until it ends: it
// ends by itself when its client stops answering through its retransmission
// budget, or at the end of its lifetime (tftp_options.h), so a transfer
// that lost a few packets, or that moves slowly, is never ended to start
// another.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tolmira::tftp {

using SlotClock = std::chrono::steady_clock;

// Transfers served at the same time, at most: each costs a socket, an open
// file and a few small buffers (the server has fewer when the process may
// not open that many descriptors).
inline constexpr std::size_t kMaxTransfers = 4096;
// Transfers served to one client address at the same time: a boot client
// reads one file after the other, and the margin covers requests it sent
// again before the server's answers reached it.
inline constexpr std::size_t kMaxTransfersPerClient = 8;

// A running transfer, as the decision sees it.
struct SlotHolder {
  std::uint32_t client = 0;
  bool answered = false;             // its client has acknowledged something
  SlotClock::time_point silentFrom;  // when it may give its place while unanswered
};

struct Placement {
  enum Kind { start, ignore };
  Kind kind = start;
  // start: the transfer (an index of `running`) to end first.
  std::optional<std::size_t> reclaim;
  // ignore: whether the client's own share is full (else the server is).
  bool byClient = false;
};

// The decision for a request of `client` with `places` places in all.
Placement PlaceTransfer(std::span<const SlotHolder> running, std::uint32_t client, SlotClock::time_point now,
                        std::size_t places = kMaxTransfers);

}  // namespace tolmira::tftp
