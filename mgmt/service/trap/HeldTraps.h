#pragma once
// The traps that wait for their sender to tell its MAC, by sender, each
// sender's in the order they arrived. A query for a sender covers the traps
// the sender holds when the query starts (Cover): they are stored when it
// answers (TakeCovered) and wait for the next query when it does not
// (Uncover); traps that arrive meanwhile wait for the next query in any
// case. Bounded: a sender holds at most kPerSender traps and all senders
// together at most kTotalBytes (as estimated from each trap's contents);
// past either bound the oldest trap, of that sender or of all, is dropped
// and counted for its sender. Not thread-safe: its owner guards it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/snmp/trap.h"

class HeldTraps {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kPerSender = 4096;
  static constexpr std::size_t kTotalBytes = 32 * 1024 * 1024;

  struct Held {
    tolmira::snmp::Trap trap;
    std::int32_t received = 0;  // seconds since 1970
    Clock::time_point arrived;
    std::uint64_t order = 0;  // of arrival, over all senders
    std::size_t bytes = 0;
  };

  // Holds a trap of the sender: the number of traps, of any sender, dropped
  // to make room.
  std::size_t Hold(std::uint32_t sender, tolmira::snmp::Trap trap, std::int32_t received, Clock::time_point arrived);
  std::size_t Count(std::uint32_t sender) const;
  // A query for the sender starts: it covers every trap the sender holds.
  void Cover(std::uint32_t sender);
  // The traps the sender's query covered, taken out, oldest first.
  std::vector<Held> TakeCovered(std::uint32_t sender);
  // The sender's query ended unanswered: its traps wait for the next one.
  void Uncover(std::uint32_t sender);
  // Drops the sender's traps that arrived before `limit`: how many.
  std::size_t DropArrivedBefore(std::uint32_t sender, Clock::time_point limit);
  // How many of the sender's traps were dropped since the last call.
  std::size_t TakeDroppedCount(std::uint32_t sender);
  // Drops whatever the sender holds and forgets it: how many were held.
  std::size_t Forget(std::uint32_t sender);
  std::size_t TotalBytes() const { return totalBytes_; }

  // What a held trap costs in memory, roughly: its record and the contents
  // of its identifiers, strings and bindings.
  static std::size_t TrapBytes(const tolmira::snmp::Trap& trap);

 private:
  struct Sender {
    std::deque<Held> traps;
    std::size_t covered = 0;  // the first ones, covered by the query in hand
    std::size_t dropped = 0;
  };

  void DropOldest(std::uint32_t address, Sender& sender);
  // Keeps `fronts_` right around a change of the sender's oldest trap.
  void Unlink(std::uint32_t address, const Sender& sender);
  void Link(std::uint32_t address, const Sender& sender);

  std::unordered_map<std::uint32_t, Sender> senders_;
  // The oldest trap of each sender that holds any: (order, sender).
  std::set<std::pair<std::uint64_t, std::uint32_t>> fronts_;
  std::size_t totalBytes_ = 0;
  std::uint64_t nextOrder_ = 0;
};
