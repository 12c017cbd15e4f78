// The requests handed over to the database threads: a client whose request
// is with them has its next requests follow it there, served after it in
// order, and is let go once its last one is served or dropped; a slow
// request holds neither other clients nor their requests.
#include "services/pxeproxy/database_hand_off.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "testing/process/eventually.h"

namespace {

using Clock = DatabaseHandOff::Clock;
constexpr auto kWait = std::chrono::seconds(30);
constexpr std::uint8_t kClientA = 0xA;
constexpr std::uint8_t kClientB = 0xB;

// A request of the client whose one-byte hardware address is `client`,
// marked by `mark` in its transaction id, arrived at `arrived`.
ReceivedRequest RequestOf(std::uint8_t client, std::uint8_t mark, Clock::time_point arrived = Clock::now()) {
  ReceivedRequest request;
  request.length = kBootpHeaderSize;
  request.bytes[2] = 1;  // hlen
  request.bytes[4] = mark;
  request.bytes[28] = client;  // chaddr
  request.arrived = arrived;
  return request;
}

// Serves on `workers` threads; the request marked `held` waits for
// `release` while it is being served. Each request served is noted, and
// `servedMark` is set when the one marked `watched` is.
struct HeldThreads {
  explicit HeldThreads(std::uint8_t held, std::size_t capacity = 16, std::size_t workers = 1, std::uint8_t watched = 0)
      : handOff(workers, capacity, std::chrono::minutes(1), shed,
                [this, held, watched](std::size_t, const ReceivedRequest& request) {
                  if (request.bytes[4] == held) {
                    holding.set_value();
                    released.wait();
                  }
                  const std::lock_guard lock(mutex);
                  served.push_back(request.bytes[4]);
                  if (request.bytes[4] == watched) servedMark.set_value();
                }) {}

  // A test that failed before releasing the held request lets it go.
  ~HeldThreads() {
    try {
      release.set_value();
    } catch (const std::future_error&) {
    }
  }

  std::vector<int> Served() {
    const std::lock_guard lock(mutex);
    return served;
  }

  std::promise<void> holding;
  std::promise<void> servedMark;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mutex;
  std::vector<int> served;
  std::atomic<std::uint64_t> shed{0};
  DatabaseHandOff handOff;  // last: its threads stop first
};

TEST(DatabaseHandOff, AClientsRequestsFollowTheOneWithTheDatabaseInOrderAndOthersAreNotHeld) {
  HeldThreads threads(1);
  ASSERT_FALSE(threads.handOff.Holds(RequestOf(kClientA, 1)));
  ASSERT_TRUE(threads.handOff.HandOver(RequestOf(kClientA, 1)));
  ASSERT_EQ(threads.holding.get_future().wait_for(kWait), std::future_status::ready);
  EXPECT_TRUE(threads.handOff.Holds(RequestOf(kClientA, 2))) << "the client's next request must follow";
  EXPECT_FALSE(threads.handOff.Holds(RequestOf(kClientB, 3))) << "another client is served from memory";
  ASSERT_TRUE(threads.handOff.HandOver(RequestOf(kClientA, 2)));
  threads.release.set_value();
  ASSERT_TRUE(tolmira::testing::Eventually([&] { return !threads.handOff.Holds(RequestOf(kClientA, 4)); }))
      << "the client is let go once its last request is served";
  EXPECT_EQ(threads.Served(), (std::vector<int>{1, 2}));
  EXPECT_EQ(threads.shed.load(), 0u);
}

TEST(DatabaseHandOff, ARequestDroppedAsLateOrForAFullQueueLetsItsClientGo) {
  HeldThreads threads(1, 1);
  ASSERT_TRUE(threads.handOff.HandOver(RequestOf(kClientA, 1)));
  ASSERT_EQ(threads.holding.get_future().wait_for(kWait), std::future_status::ready);
  // Waits behind the held one, older than the patience when its turn comes.
  ASSERT_TRUE(threads.handOff.HandOver(RequestOf(kClientB, 2, Clock::now() - std::chrono::hours(1))));
  EXPECT_FALSE(threads.handOff.HandOver(RequestOf(kClientA, 3))) << "the queue holds 1 waiting";
  EXPECT_TRUE(threads.handOff.Holds(RequestOf(kClientB, 4)));
  threads.release.set_value();
  ASSERT_TRUE(tolmira::testing::Eventually([&] {
    return !threads.handOff.Holds(RequestOf(kClientA, 4)) && !threads.handOff.Holds(RequestOf(kClientB, 4));
  }));
  EXPECT_EQ(threads.Served(), (std::vector<int>{1}));
  EXPECT_EQ(threads.shed.load(), 2u) << "one to a full queue, one too old";
}

TEST(DatabaseHandOff, WhileOneClientIsHeldAnotherThreadServesOtherClientsButNotItsNextRequest) {
  HeldThreads threads(1, 16, 2, 3);
  ASSERT_TRUE(threads.handOff.HandOver(RequestOf(kClientA, 1)));
  ASSERT_EQ(threads.holding.get_future().wait_for(kWait), std::future_status::ready);
  ASSERT_TRUE(threads.handOff.HandOver(RequestOf(kClientA, 2)));
  ASSERT_TRUE(threads.handOff.HandOver(RequestOf(kClientB, 3)));
  ASSERT_EQ(threads.servedMark.get_future().wait_for(kWait), std::future_status::ready)
      << "the free thread serves the other client, queued after the held client's next request";
  EXPECT_EQ(threads.Served(), (std::vector<int>{3})) << "the held client's next request waits for the first";
  threads.release.set_value();
  ASSERT_TRUE(tolmira::testing::Eventually([&] { return !threads.handOff.Holds(RequestOf(kClientA, 4)); }));
  EXPECT_EQ(threads.Served(), (std::vector<int>{3, 1, 2}));
}

}  // namespace
