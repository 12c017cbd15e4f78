#pragma once
// The store of the last 65536 traps that the service received: a ring of
// trap entries with its own lock, the write slot and the sequence, a 64-bit
// count of all traps ever stored (the ring holds the last of them, at most
// 65536). Entry
// k of the sequence lies in slot k modulo 65536 until entry k + 65536
// overwrites it.
//
// A search walks the ring backwards from the write slot as it was when the
// search began, one locked step per entry, so that traps can be stored
// while it walks; it ends at the first trap ever stored or at the first
// entry overwritten since it began. The search record belongs to the
// caller, who keeps it between the steps; a record that does not describe
// a walk of this ring ends the search.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "mgmt/commands/rpc/MGTRpcInterface.h"

// Generic, specific, extended and reserved value of a trap.
using TrapValues = std::array<std::int32_t, 4>;
// A filter value that matches any value.
inline constexpr std::int32_t kAnyTrapValue = -1;

class TrapStore {
 public:
  static constexpr std::size_t kSlots = 65536;

  // Throws std::bad_alloc when the ring cannot be allocated.
  TrapStore();

  void Add(const MacAddress& mac, const TrapValues& values, std::int32_t time);
  // byMac and the MAC when a MAC is given; the filters, or any value for
  // each when none are given; the current sequence and write slot.
  void BeginSearch(TrapSearch& search, const MacAddress* mac, const TrapValues* filter) const;
  // Steps to the next older entry that matches: true with the entry, false
  // when the search is exhausted.
  bool FindNext(TrapSearch& search, TrapEntry& entry) const;

  // The number of traps ever stored.
  std::uint64_t Sequence() const;
  // Waits until at least `count` traps have been stored: false when the
  // time ran out first.
  bool WaitForSequence(std::uint64_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable stored_;
  std::vector<TrapEntry> ring_;
  std::size_t writeSlot_ = 0;
  std::uint64_t sequence_ = 0;
};

// The program's store, created at start and released at the end: false
// when there is no memory for it.
bool CreateTrapStore();
void ReleaseTrapStore();

// The operations on the program's store; without a store, nothing is
// stored and nothing is found.
void AddTrapToTable(const MacAddress& mac, const TrapValues& values, std::int32_t time);
void BeginTrapSearch(TrapSearch& search, const MacAddress* mac, const TrapValues* filter);
bool FindNextTrap(TrapSearch& search, TrapEntry& entry);
// The program's store itself, null when there is none.
std::shared_ptr<TrapStore> ProgramTrapStore();
