/*
 * Implements the trap ring and the program-wide pointer to it. Add writes under the store's own
 * lock and wakes WaitForSequence. BeginSearch copies the sequence and write slot into the caller's
 * record, and each FindNext call checks that record against the current sequence before stepping
 * one slot back. The free functions copy programStore under storeLock, so a store released
 * meanwhile stays alive until their call ends.
 */
#include "mgmt/service/trap/TrapStore.h"

#include <limits>
#include <new>

namespace {

constexpr std::uint64_t kSlots = TrapStore::kSlots;

// Whether a search record describes a walk of a ring whose sequence is
// `sequence`: it began at or before now, and its position is the slot of
// the entry it examined last.
bool DescribesWalk(const TrapSearch& search, std::uint64_t sequence) {
  // The record is refused if its start lies after now, if it took more steps than there were
  // entries at its start, or if its steps are at the 32-bit maximum; otherwise, for start 5 and
  // steps 2, the position must be slot 3.
  if (search.startSequence > sequence || search.steps > search.startSequence ||
      search.steps == std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  return search.position >= 0 &&
         static_cast<std::uint64_t>(search.position) == (search.startSequence - search.steps) % kSlots;
}

bool Matches(const TrapSearch& search, const TrapEntry& entry) {
  if (search.byMac != 0 && entry.mac != search.mac) return false;
  const TrapValues values{entry.generic, entry.specific, entry.extended, entry.reserved};
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (search.filter[i] != kAnyTrapValue && search.filter[i] != values[i]) return false;
  }
  return true;
}

std::mutex storeLock;
std::shared_ptr<TrapStore> programStore;

}  // namespace

std::shared_ptr<TrapStore> ProgramTrapStore() {
  const std::lock_guard guard(storeLock);
  return programStore;
}

TrapStore::TrapStore() : ring_(kSlots) {}

void TrapStore::Add(const MacAddress& mac, const TrapValues& values, std::int32_t time) {
  const std::lock_guard guard(lock_);
  ring_[writeSlot_] = TrapEntry{mac, values[0], values[1], values[2], values[3], time};
  writeSlot_ = (writeSlot_ + 1) % kSlots;
  ++sequence_;
  stored_.notify_all();
}

void TrapStore::BeginSearch(TrapSearch& search, const MacAddress* mac, const TrapValues* filter) const {
  search = TrapSearch{};
  if (mac != nullptr) {
    search.byMac = 1;
    search.mac = *mac;
  }
  search.filter = filter != nullptr ? *filter : TrapValues{kAnyTrapValue, kAnyTrapValue, kAnyTrapValue, kAnyTrapValue};
  const std::lock_guard guard(lock_);
  search.startSequence = sequence_;
  // The write slot is the slot after the newest entry, so the first FindNext steps back onto the
  // newest; after exactly 65536 traps it steps from 0 to 65535.
  search.position = static_cast<std::int32_t>(writeSlot_);
  search.steps = 0;
}

bool TrapStore::FindNext(TrapSearch& search, TrapEntry& entry) const {
  for (;;) {
    const std::lock_guard guard(lock_);
    if (!DescribesWalk(search, sequence_)) return false;
    // Steps back one slot, wrapping from slot 0 to slot 65535.
    search.position = search.position == 0 ? static_cast<std::int32_t>(kSlots - 1) : search.position - 1;
    ++search.steps;
    // The entry at the position is entry (start - steps) of the sequence.
    if (search.steps > search.startSequence) return false;  // before the first trap ever stored
    const std::uint64_t number = search.startSequence - search.steps;
    // With sequence_ 70000, entries below 4464 are gone; a search begun at 66000 ends here when it
    // reaches entry 4463.
    if (sequence_ > kSlots && number < sequence_ - kSlots) return false;  // overwritten meanwhile
    const TrapEntry& candidate = ring_[static_cast<std::size_t>(search.position)];
    if (Matches(search, candidate)) {
      entry = candidate;
      return true;
    }
  }
}

std::uint64_t TrapStore::Sequence() const {
  const std::lock_guard guard(lock_);
  return sequence_;
}

bool TrapStore::WaitForSequence(std::uint64_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock guard(lock_);
  return stored_.wait_for(guard, timeout, [&] { return sequence_ >= count; });
}

bool CreateTrapStore() {
  try {
    // The ring is allocated before storeLock is taken, so a failed allocation leaves the current
    // store in place.
    auto store = std::make_shared<TrapStore>();
    const std::lock_guard guard(storeLock);
    programStore = std::move(store);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void ReleaseTrapStore() {
  std::shared_ptr<TrapStore> released;
  const std::lock_guard guard(storeLock);
  // The guard is declared after the local, so it is destroyed first and the old store is freed
  // after storeLock is released.
  released.swap(programStore);
}

void AddTrapToTable(const MacAddress& mac, const TrapValues& values, std::int32_t time) {
  if (const auto store = ProgramTrapStore()) store->Add(mac, values, time);
}

void BeginTrapSearch(TrapSearch& search, const MacAddress* mac, const TrapValues* filter) {
  if (const auto store = ProgramTrapStore()) {
    store->BeginSearch(search, mac, filter);
  } else {
    search = TrapSearch{};
  }
}

bool FindNextTrap(TrapSearch& search, TrapEntry& entry) {
  const auto store = ProgramTrapStore();
  return store != nullptr && store->FindNext(search, entry);
}
