// The traps held for their senders' MAC queries: what a query covers, and
// the bounds per sender and over all senders.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "mgmt/service/trap/HeldTraps.h"

namespace {

using Clock = HeldTraps::Clock;

constexpr std::uint32_t kSender = 1;
constexpr std::uint32_t kOther = 2;

// A trap whose time stamp tells it apart, with a binding of `padding` bytes.
tolmira::snmp::Trap TrapNumbered(std::uint32_t number, std::size_t padding = 0) {
  tolmira::snmp::Trap trap;
  trap.timeStamp = number;
  if (padding > 0) trap.bindings.push_back({{1, 3, 6, 1}, tolmira::snmp::OctetString(padding, 'x')});
  return trap;
}

std::vector<std::uint32_t> Numbers(const std::vector<HeldTraps::Held>& held) {
  std::vector<std::uint32_t> numbers;
  for (const HeldTraps::Held& trap : held) numbers.push_back(trap.trap.timeStamp);
  return numbers;
}

TEST(HeldTrapsTest, AQueryCoversTheTrapsHeldWhenItStarts) {
  HeldTraps held;
  const Clock::time_point now = Clock::now();
  held.Hold(kSender, TrapNumbered(1), 100, now);
  held.Hold(kSender, TrapNumbered(2), 101, now);
  held.Cover(kSender);
  held.Hold(kSender, TrapNumbered(3), 102, now);  // came while the query ran

  const std::vector<HeldTraps::Held> taken = held.TakeCovered(kSender);
  EXPECT_EQ(Numbers(taken), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(taken[1].received, 101);
  EXPECT_EQ(held.Count(kSender), 1u);
  EXPECT_TRUE(held.TakeCovered(kSender).empty());  // the next query has not started

  // Unanswered: what it covered waits for the next query with the rest.
  held.Cover(kSender);
  held.Hold(kSender, TrapNumbered(4), 103, now);
  held.Uncover(kSender);
  EXPECT_TRUE(held.TakeCovered(kSender).empty());
  held.Cover(kSender);
  EXPECT_EQ(Numbers(held.TakeCovered(kSender)), (std::vector<std::uint32_t>{3, 4}));
  EXPECT_EQ(held.TotalBytes(), 0u);
}

TEST(HeldTrapsTest, ASenderHoldsAtMostItsShareAndLosesItsOldestFirst) {
  HeldTraps held;
  const Clock::time_point now = Clock::now();
  held.Hold(kOther, TrapNumbered(0), 0, now);
  std::size_t dropped = 0;
  for (std::uint32_t n = 1; n <= HeldTraps::kPerSender + 3; ++n) dropped += held.Hold(kSender, TrapNumbered(n), 0, now);
  EXPECT_EQ(dropped, 3u);
  EXPECT_EQ(held.TakeDroppedCount(kSender), 3u);
  EXPECT_EQ(held.TakeDroppedCount(kSender), 0u);
  EXPECT_EQ(held.Count(kOther), 1u);  // another sender's older trap stays
  held.Cover(kSender);
  const std::vector<HeldTraps::Held> taken = held.TakeCovered(kSender);
  ASSERT_EQ(taken.size(), HeldTraps::kPerSender);
  EXPECT_EQ(taken.front().trap.timeStamp, 4u);
}

TEST(HeldTrapsTest, AllSendersTogetherHoldAtMostTheLimitAndLoseTheOldestOfAll) {
  HeldTraps held;
  const Clock::time_point now = Clock::now();
  constexpr std::size_t kPadding = 60000;
  const std::size_t each = HeldTraps::TrapBytes(TrapNumbered(0, kPadding));
  const std::size_t fit = HeldTraps::kTotalBytes / each;
  // Senders take turns, so that the oldest of all moves from one to the other.
  std::size_t dropped = 0;
  for (std::uint32_t n = 0; n < fit + 2; ++n) {
    dropped += held.Hold(n % 2 == 0 ? kSender : kOther, TrapNumbered(n, kPadding), 0, now);
  }
  EXPECT_EQ(dropped, 2u);
  EXPECT_LE(held.TotalBytes(), HeldTraps::kTotalBytes);
  EXPECT_EQ(held.TakeDroppedCount(kSender), 1u);  // trap 0
  EXPECT_EQ(held.TakeDroppedCount(kOther), 1u);   // trap 1
  held.Cover(kSender);
  EXPECT_EQ(held.TakeCovered(kSender).front().trap.timeStamp, 2u);
}

TEST(HeldTrapsTest, TrapsHeldTooLongAreDroppedAndAForgottenSenderHoldsNothing) {
  HeldTraps held;
  const Clock::time_point start = Clock::now();
  held.Hold(kSender, TrapNumbered(1), 0, start);
  held.Hold(kSender, TrapNumbered(2), 0, start + std::chrono::seconds(10));
  EXPECT_EQ(held.DropArrivedBefore(kSender, start + std::chrono::seconds(5)), 1u);
  EXPECT_EQ(held.Count(kSender), 1u);
  EXPECT_EQ(held.Forget(kSender), 1u);
  EXPECT_EQ(held.Count(kSender), 0u);
  EXPECT_EQ(held.TotalBytes(), 0u);
  // A new trap after the other sender's keeps the order of all right.
  held.Hold(kOther, TrapNumbered(3), 0, start);
  held.Hold(kSender, TrapNumbered(4), 0, start);
  EXPECT_EQ(held.Forget(kOther), 1u);
  EXPECT_EQ(held.Count(kSender), 1u);
}

}  // namespace
