#pragma once
// Where read requests find their places. The server has thousands of
// places, and each client address a fair share of them, so that a few
// addresses cannot take every place:
// - A request starts when a place is free both in the server and in its
//   client's share.
// - When its client's share is full, it takes the place of one of its
//   client's transfers whose client has never answered and that has waited
//   for an answer past its first retransmission time-out (at most the
//   default one), the one waiting longest; else it is ignored.
// - When every place of the server is taken, it takes the place of, in
//   this order:
//   1. the oldest transfer whose client has never answered, once it has
//      waited past its first time-out: a client that never answers cannot
//      be told from a forged address;
//   2. a transfer that fell behind (below), the one that fell behind first:
//      its client acknowledges far less than a firmware does;
//   3. the oldest transfer whose client has not answered yet, however young:
//      under a flood of forged requests every place is that young, and a
//      client that answers is out of this rule's reach from its first
//      answer on (rule 2 then holds it to its pace).
//   Else it is ignored.
// A request is ignored, not refused: a boot client that gets an error
// stops, whereas one that gets no answer asks again a little later.
//
// A transfer whose client has answered keeps its place while it keeps pace:
// it has a grace (PaceGrace) from its client's first answer, and each
// acknowledgement of something new gives it kPacePerMove more, up to
// kPaceReserve ahead of the present; when that time runs out it has fallen
// behind, and it stays behind until its acknowledgements have made up the
// time it fell behind by. A firmware acknowledges its first blocks within
// milliseconds and hundreds of blocks a second, a slow but steady client a
// block every 50 to 100 ms: both are far ahead within their first second.
// A client that has lost a few packets has its reserve, since each loss
// stalls it one time-out (at most kMaxTimeout), and makes up at once what a
// longer stall cost it; before its first blocks have built a reserve, the
// grace covers the stall of a block lost once at the transfer's own
// time-out, or twice at the default one: a boot client whose transfer is
// taken fails its boot attempt, whereas a new client that is ignored asks
// again. A client that acknowledges a block every 5 s to hold a place falls
// behind within its first seconds, and for good (from its 5th or 6th second
// at the default time-out, its 13th at the longest).
// Moves are counted in acknowledgements, not in blocks or bytes: each costs
// its client a round trip, whereas a larger block or window brings more
// bytes per acknowledgement without the client answering any more often.
// Besides, every transfer ends by itself when its client stops answering
// through its retransmission budget, and at the end of its lifetime
// (tftp_options.h).
//
// Each decision, start, answer and end costs the same however many
// transfers run: no decision looks at every transfer.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "platform/tftp/tftp_options.h"

namespace tolmira::tftp {

using SlotClock = std::chrono::steady_clock;

// Transfers served at the same time, at most: each costs a socket, an open
// file and about one block of memory (the server has fewer when the process
// may not open that many descriptors).
inline constexpr std::size_t kMaxTransfers = 4096;
// Transfers served to one client address at the same time: a boot client
// reads one file after the other, and the margin covers requests it sent
// again before the server's answers reached it.
inline constexpr std::size_t kMaxTransfersPerClient = 8;
// The pace that a transfer whose client has answered keeps to hold its
// place against new requests: one acknowledgement a second on average,
// after a grace from its first answer.
inline constexpr std::chrono::seconds kPacePerMove{1};
inline constexpr std::chrono::seconds kPaceReserve{30};
// The grace of a transfer whose packets are sent again after `timeout`: a
// block lost once at that time-out, or twice at the default one.
constexpr std::chrono::seconds PaceGrace(std::chrono::seconds timeout) {
  return std::max(timeout, 2 * kDefaultTimeout);
}

struct Placement {
  enum Kind { start, ignore };
  Kind kind = start;
  // start: the transfer (its key) to end first, and whether it fell behind
  // (else its client never answered).
  std::optional<std::uint64_t> reclaim;
  bool fellBehind = false;
  // ignore: whether the client's own share is full (else the server is).
  bool byClient = false;
};

// The running transfers as the decisions see them, each by the key the
// server gives it.
class TransferSlots {
 public:
  explicit TransferSlots(std::size_t places = kMaxTransfers);

  std::size_t places() const { return places_; }
  std::size_t size() const { return holders_.size(); }

  // The decision for a request of `client` now.
  Placement place(std::uint32_t client, SlotClock::time_point now);
  // A transfer started for `client`, its client yet to answer; `silentFrom`
  // is when it may give its place while its client has not answered, and
  // `timeout` when it sends a packet again.
  void add(std::uint64_t key, std::uint32_t client, SlotClock::time_point silentFrom, std::chrono::seconds timeout);
  // Its client acknowledged something new, `moves` times.
  void moved(std::uint64_t key, std::size_t moves, SlotClock::time_point now);
  void remove(std::uint64_t key);

 private:
  struct Holder {
    std::uint32_t client = 0;
    SlotClock::time_point silentFrom;
    // Its entry among the unanswered ones while its client has not answered.
    std::optional<std::list<std::uint64_t>::iterator> unanswered;
    // When it falls behind unless its client moves (once answered).
    SlotClock::time_point behindFrom;
    std::chrono::seconds grace;
  };
  // When a transfer falls behind, as last seen: a transfer's entry is
  // renewed only when it comes to the top, later than it was.
  struct Pace {
    SlotClock::time_point behindFrom;
    std::uint64_t key;
    bool operator>(const Pace& other) const { return behindFrom > other.behindFrom; }
  };

  std::optional<std::uint64_t> ownSilent(std::uint32_t client, SlotClock::time_point now) const;
  // The transfer that fell behind first, if one has.
  std::optional<std::uint64_t> firstBehind(SlotClock::time_point now);
  // Makes the entries of the answered transfers anew, without those of the
  // ended ones.
  void dropEndedPaces();

  std::size_t places_;
  std::unordered_map<std::uint64_t, Holder> holders_;
  std::unordered_map<std::uint32_t, std::vector<std::uint64_t>> byClient_;
  std::list<std::uint64_t> unanswered_;  // oldest first
  std::priority_queue<Pace, std::vector<Pace>, std::greater<>> paces_;
};

}  // namespace tolmira::tftp
