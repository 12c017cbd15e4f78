// The requests handed over to the database lanes: a client whose request is
// with them has its next requests follow it there, served after it in
// order, and is let go once its last one is served or dropped; other
// clients are not held.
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

// Serves on one database lane; the request marked `held` waits for
// `release` while it is being served.
struct HeldLane {
  explicit HeldLane(std::uint8_t held, std::size_t capacity = 16)
      : handOff(1, capacity, std::chrono::minutes(1), shed, [this, held](std::size_t, const ReceivedRequest& request) {
          if (request.bytes[4] == held) {
            holding.set_value();
            released.wait();
          }
          const std::lock_guard lock(mutex);
          served.push_back(request.bytes[4]);
        }) {}

  // A test that failed before releasing the held request lets it go.
  ~HeldLane() {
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
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mutex;
  std::vector<int> served;
  std::atomic<std::uint64_t> shed{0};
  DatabaseHandOff handOff;  // last: its lanes stop first
};

TEST(DatabaseHandOff, AClientsRequestsFollowTheOneWithTheDatabaseInOrderAndOthersAreNotHeld) {
  HeldLane lane(1);
  ASSERT_FALSE(lane.handOff.Holds(RequestOf(kClientA, 1)));
  ASSERT_TRUE(lane.handOff.HandOver(RequestOf(kClientA, 1)));
  ASSERT_EQ(lane.holding.get_future().wait_for(kWait), std::future_status::ready);
  EXPECT_TRUE(lane.handOff.Holds(RequestOf(kClientA, 2))) << "the client's next request must follow";
  EXPECT_FALSE(lane.handOff.Holds(RequestOf(kClientB, 3))) << "another client is served from memory";
  ASSERT_TRUE(lane.handOff.HandOver(RequestOf(kClientA, 2)));
  lane.release.set_value();
  ASSERT_TRUE(tolmira::testing::Eventually([&] { return !lane.handOff.Holds(RequestOf(kClientA, 4)); }))
      << "the client is let go once its last request is served";
  EXPECT_EQ(lane.Served(), (std::vector<int>{1, 2}));
  EXPECT_EQ(lane.shed.load(), 0u);
}

TEST(DatabaseHandOff, ARequestDroppedAsLateOrForAFullLaneLetsItsClientGo) {
  HeldLane lane(1, 1);
  ASSERT_TRUE(lane.handOff.HandOver(RequestOf(kClientA, 1)));
  ASSERT_EQ(lane.holding.get_future().wait_for(kWait), std::future_status::ready);
  // Waits behind the held one, older than the patience when its turn comes.
  ASSERT_TRUE(lane.handOff.HandOver(RequestOf(kClientB, 2, Clock::now() - std::chrono::hours(1))));
  EXPECT_FALSE(lane.handOff.HandOver(RequestOf(kClientA, 3))) << "the lane holds 1 waiting";
  EXPECT_TRUE(lane.handOff.Holds(RequestOf(kClientB, 4)));
  lane.release.set_value();
  ASSERT_TRUE(tolmira::testing::Eventually([&] {
    return !lane.handOff.Holds(RequestOf(kClientA, 4)) && !lane.handOff.Holds(RequestOf(kClientB, 4));
  }));
  EXPECT_EQ(lane.Served(), (std::vector<int>{1}));
  EXPECT_EQ(lane.shed.load(), 2u) << "one to a full lane, one too old";
}

}  // namespace
