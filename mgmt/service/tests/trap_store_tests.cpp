// The trap store's ring and searches, the trap queue, and the extended
// codes that traps carry.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mgmt/service/trap/ProcessTrap.h"
#include "mgmt/service/trap/TrapQueue.h"
#include "mgmt/service/trap/TrapStore.h"

namespace {

// Tests cover the trap store's ring of fixed slots, its newest-first searches narrowed by MAC and
// by trap values, the bounded trap queue, and how ExtendedTrapCode picks a code from a trap's
// bindings. The helpers below give each stored trap a running number in its time field, so a
// search's result is the list of those numbers, and its order shows which traps were found and in
// what sequence. BeginSearch fills a TrapSearch record, then repeated FindNext calls move the
// search on until one returns false; the record is all that carries the search between calls.
const MacAddress kMacA{0x00, 0xA0, 0xC9, 0x00, 0x00, 0x0A};
const MacAddress kMacB{0x00, 0xA0, 0xC9, 0x00, 0x00, 0x0B};

// The time field numbers the traps in the order they were stored.
void AddNumbered(TrapStore& store, const MacAddress& mac, int first, int count, TrapValues values = {6, 6, 0, 0}) {
  // With the default values {6, 6, 0, 0}, every numbered trap has the same trap values, so only
  // the MAC and the number set them apart.
  for (int n = first; n < first + count; ++n) store.Add(mac, values, n);
}

// Calls FindNext until it returns false and collects each entry's time, so the vector lists the
// trap numbers in the order the search returned them; a search that has already moved on yields
// only the entries left.
std::vector<std::int32_t> NumbersFound(const TrapStore& store, TrapSearch& search) {
  std::vector<std::int32_t> numbers;
  TrapEntry entry;
  while (store.FindNext(search, entry)) numbers.push_back(entry.time);
  return numbers;
}

// A null mac or filter goes straight to BeginSearch; with both null the search matches every MAC
// and every value.
std::vector<std::int32_t> NewestFirst(const TrapStore& store, const MacAddress* mac = nullptr,
                                      const TrapValues* filter = nullptr) {
  TrapSearch search;
  store.BeginSearch(search, mac, filter);
  return NumbersFound(store, search);
}

TEST(TrapStore, TheFirstSearchOnAnEmptyStoreEndsAtItsFirstStep) {
  TrapStore store;
  TrapSearch search;
  store.BeginSearch(search, nullptr, nullptr);
  TrapEntry entry;
  EXPECT_FALSE(store.FindNext(search, entry));
  // The search record counts its steps: the one FindNext that found nothing leaves steps at 1.
  EXPECT_EQ(search.steps, 1u);
}

TEST(TrapStore, ASearchReturnsTheTrapsOfItsMacNewestFirst) {
  TrapStore store;
  store.Add(kMacA, {0, 0, 0, 0}, 1);
  store.Add(kMacB, {6, 6, 12, 0}, 2);
  store.Add(kMacA, {6, 7, 3, 0}, 3);
  // Trap 2 has kMacB, so the kMacA search skips it; with no MAC the search returns all three
  // traps, newest first.
  EXPECT_EQ(NewestFirst(store, &kMacA), (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(NewestFirst(store), (std::vector<std::int32_t>{3, 2, 1}));

  TrapSearch search;
  store.BeginSearch(search, &kMacB, nullptr);
  TrapEntry entry;
  ASSERT_TRUE(store.FindNext(search, entry));
  // The brace order gives TrapEntry's layout as the MAC, the four trap values, then the time.
  EXPECT_EQ(entry, (TrapEntry{kMacB, 6, 6, 12, 0, 2}));
}

TEST(TrapStore, FiltersMatchEachValueGivenAndAnyValueForMinusOne) {
  TrapStore store;
  store.Add(kMacA, {6, 6, 12, 0}, 1);
  store.Add(kMacA, {6, 7, 0, 0}, 2);
  store.Add(kMacA, {1, 0, 0, 0}, 3);
  struct Case {
    TrapValues filter;
    std::vector<std::int32_t> found;
  };
  // A filter field of -1 matches anything, and every other field must be equal; for example {-1,
  // -1, 0, -1} asks for a third value of 0, which traps 2 and 3 have and trap 1 (third value 12)
  // lacks.
  const std::vector<Case> cases = {
      {{-1, -1, -1, -1}, {3, 2, 1}},
      {{6, -1, -1, -1}, {2, 1}},
      {{6, 6, -1, -1}, {1}},
      {{6, 6, 12, 0}, {1}},
      {{6, 6, 13, -1}, {}},
      {{-1, -1, 0, -1}, {3, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(NewestFirst(store, &kMacA, &c.filter), c.found);
}

TEST(TrapStore, AfterTheRingWrapsTheOldestTrapsAreGone) {
  TrapStore store;
  // Stores traps 0 to kSlots, one more than the ring holds, so the last one reuses trap 0's slot.
  const int stored = static_cast<int>(TrapStore::kSlots) + 1;
  AddNumbered(store, kMacA, 0, stored);
  const std::vector<std::int32_t> found = NewestFirst(store, &kMacA);
  ASSERT_EQ(found.size(), TrapStore::kSlots);
  // The search returns exactly kSlots entries, and the newest of them is the last trap stored.
  EXPECT_EQ(found.front(), stored - 1);
  EXPECT_EQ(found.back(), 1);  // trap 0 was overwritten by trap 65536
}

TEST(TrapStore, ASearchSeesNoneOfTheTrapsStoredAfterItBegan) {
  TrapStore store;
  AddNumbered(store, kMacA, 0, 5);
  TrapSearch search;
  store.BeginSearch(search, &kMacA, nullptr);
  // These ten traps come after the search began, and the search still returns only the five that
  // existed at its start.
  AddNumbered(store, kMacA, 100, 10);
  EXPECT_EQ(NumbersFound(store, search), (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
}

TEST(TrapStore, ASearchEndsWhereTheRingOverwroteTheEntriesAheadOfIt) {
  TrapStore store;
  AddNumbered(store, kMacA, 0, 100);
  TrapSearch search;
  store.BeginSearch(search, &kMacA, nullptr);
  TrapEntry entry;
  ASSERT_TRUE(store.FindNext(search, entry));
  EXPECT_EQ(entry.time, 99);
  // Entries 0 to 59 are overwritten while the search waits.
  AddNumbered(store, kMacB, 1000, static_cast<int>(TrapStore::kSlots) - 40);
  // 100 traps plus kSlots - 40 more run 60 slots past the end of the ring, so the rest of the
  // kMacA search goes from 98 down to 60 and stops there, rather than returning kMacB traps or
  // starting round again.
  const std::vector<std::int32_t> rest = NumbersFound(store, search);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.front(), 98);
  EXPECT_EQ(rest.back(), 60);
}

TEST(TrapStore, ASearchRecordThatDescribesNoWalkOfTheRingEndsTheSearch) {
  TrapStore store;
  AddNumbered(store, kMacA, 0, 10);
  TrapSearch valid;
  store.BeginSearch(valid, &kMacA, nullptr);
  // Each copy breaks one field of a valid record, and FindNext must return false for each one
  // rather than walk the ring from it.
  std::vector<TrapSearch> forged(5, valid);
  forged[0].position = -1;
  forged[1].position = static_cast<std::int32_t>(TrapStore::kSlots);
  forged[2].position = 3;                 // not the slot of the entry examined last
  forged[3].startSequence = 1000;         // begun after the last trap stored
  forged[4].steps = 11;                   // walked past the first trap ever stored
  for (TrapSearch& search : forged) {
    TrapEntry entry;
    EXPECT_FALSE(store.FindNext(search, entry));
  }
}

TEST(TrapQueue, HoldsTrapsInOrderAndRefusesOneWhenFull) {
  TrapQueue queue;
  tolmira::snmp::Trap trap;
  // Only kSlots - 1 traps fit in a queue of kSlots slots, so the enqueue after this loop fails.
  for (std::size_t i = 0; i + 1 < TrapQueue::kSlots; ++i) {
    trap.specificTrap = static_cast<LONG>(i);
    ASSERT_TRUE(queue.EnqueueTrap(trap));
  }
  EXPECT_FALSE(queue.EnqueueTrap(trap));
  tolmira::snmp::Trap out;
  ASSERT_TRUE(queue.DequeueTrap(out));
  EXPECT_EQ(out.specificTrap, 0);
  EXPECT_TRUE(queue.EnqueueTrap(trap));  // the indexes wrap round
  // After one trap out and one in, traps 1 to kSlots - 2 come out in order, then the one enqueued
  // last, and then the queue is empty.
  for (std::size_t i = 1; i + 1 < TrapQueue::kSlots; ++i) {
    ASSERT_TRUE(queue.DequeueTrap(out));
    EXPECT_EQ(out.specificTrap, static_cast<LONG>(i));
  }
  ASSERT_TRUE(queue.DequeueTrap(out));
  EXPECT_FALSE(queue.DequeueTrap(out));
}

TEST(TrapQueue, AwaitTrapsHandsOutEveryQueuedTrapAndEndsOnceClosed) {
  TrapQueue queue;
  tolmira::snmp::Trap trap;
  for (LONG specific : {7, 8}) {
    trap.specificTrap = specific;
    ASSERT_TRUE(queue.EnqueueTrap(trap));
  }
  std::vector<tolmira::snmp::Trap> out;
  // One AwaitTraps call hands over both queued traps in the order they were enqueued and empties
  // the queue.
  ASSERT_TRUE(queue.AwaitTraps(out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].specificTrap, 7);
  EXPECT_EQ(out[1].specificTrap, 8);
  EXPECT_FALSE(queue.DequeueTrap(trap));  // all were taken

  bool taken = true;
  // AwaitTraps on the empty queue ends with false once Close is called, and join waits for that to
  // happen.
  std::thread waiter([&] { taken = queue.AwaitTraps(out); });
  queue.Close();
  waiter.join();
  EXPECT_FALSE(taken);
  // Enqueueing still works after Close.
  ASSERT_TRUE(queue.EnqueueTrap(trap));
  EXPECT_FALSE(queue.AwaitTraps(out));  // closed: queued traps are no longer handed out
}

TEST(ExtendedTrapCode, ComesFromTheBindingOfTheEnterpriseTrap) {
  using tolmira::snmp::VarBind;
  using tolmira::snmp::VarBindList;
  // Builds one integer binding per value, with names ending in 1, 2, and so on in order.
  const auto integers = [](std::vector<std::int32_t> values) {
    VarBindList bindings;
    for (std::size_t i = 0; i < values.size(); ++i) {
      VarBind& bind = bindings.emplace_back();
      bind.name = {1, 3, 6, 1, 4, 1, 32473, 9, static_cast<std::uint32_t>(i + 1)};
      bind.value = values[i];
    }
    return bindings;
  };
  VarBindList stringSecond = integers({1, 2});
  // The second binding becomes an octet string, so its text "12" is not taken as a code.
  stringSecond[1].value = tolmira::snmp::OctetString("12");
  struct Case {
    LONG generic;
    LONG specific;
    VarBindList bindings;
    std::int32_t code;
  };
  // From these cases: generic 6 with specific 6 takes the second binding, specific 7 takes the
  // first and specific 3 takes the seventh; a missing or non-integer binding, any other specific
  // code and any other generic code give 0.
  const std::vector<Case> cases = {
      {6, 6, integers({5, 12}), 12},
      {6, 6, stringSecond, 0},
      {6, 6, integers({12}), 0},
      {6, 7, integers({33, 44}), 33},
      {6, 3, integers({1, 2, 3, 4, 5, 6, 77}), 77},
      {6, 3, integers({1, 2, 3, 4, 5, 6}), 0},
      {6, 5, integers({1, 2}), 0},
      {0, 0, integers({9, 9, 9, 9, 9, 9, 9}), 0},  // a cold start carries none
      {1, 6, integers({9, 9}), 0},
  };
  for (const Case& c : cases) {
    // The streamed generic/specific pair names the case that failed.
    EXPECT_EQ(ExtendedTrapCode(c.generic, c.specific, c.bindings), c.code) << c.generic << "/" << c.specific;
  }
}

}  // namespace
