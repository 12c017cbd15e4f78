// The proxy's request lanes: a key's requests in order on one lane, other
// keys beside them, a bounded wait, and the requests that waited too long
// dropped when their turn comes.
#include "services/pxeproxy/request_lanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = RequestLanes::Clock;
constexpr auto kPatience = std::chrono::milliseconds(500);
constexpr auto kWait = std::chrono::seconds(30);

// A request marked by its first byte, arrived at `arrived`.
ReceivedRequest Marked(std::uint8_t mark, Clock::time_point arrived) {
  ReceivedRequest request;
  request.length = 1;
  request.bytes[0] = mark;
  request.arrived = arrived;
  return request;
}

TEST(RequestLanes, TheRequestsOfOneKeyAreServedInOrderOnOneLane) {
  std::mutex mutex;
  std::vector<int> order;
  std::set<std::size_t> lanesUsed;
  std::promise<void> done;
  std::atomic<std::uint64_t> shed{0};
  {
    RequestLanes lanes(4, 1000, std::chrono::hours(1), shed,
                       [&](RequestLanes& self, std::size_t lane, std::span<const ReceivedRequest> batch) {
                         for (const ReceivedRequest& request : batch) {
                           if (!self.InTime(request)) continue;
                           const std::lock_guard lock(mutex);
                           order.push_back(request.bytes[0]);
                           lanesUsed.insert(lane);
                           if (order.size() == 200) done.set_value();
                         }
                       });
    for (int n = 0; n < 200; ++n) ASSERT_TRUE(lanes.Post(12345, Marked(static_cast<std::uint8_t>(n), Clock::now())));
    ASSERT_EQ(done.get_future().wait_for(kWait), std::future_status::ready);
  }
  ASSERT_EQ(order.size(), 200u);
  for (int n = 0; n < 200; ++n) EXPECT_EQ(order[static_cast<std::size_t>(n)], n);
  EXPECT_EQ(lanesUsed, std::set<std::size_t>{12345 % 4});
  EXPECT_EQ(shed.load(), 0u);
}

TEST(RequestLanes, AnotherKeyIsServedWhileALaneIsBusy) {
  std::promise<void> otherServed;
  std::shared_future<void> otherServedFuture = otherServed.get_future().share();
  std::promise<bool> firstSawIt;
  std::atomic<std::uint64_t> shed{0};
  RequestLanes lanes(2, 10, std::chrono::hours(1), shed,
                     [&](RequestLanes&, std::size_t, std::span<const ReceivedRequest> batch) {
                       for (const ReceivedRequest& request : batch) {
                         if (request.bytes[0] == 0) {
                           firstSawIt.set_value(otherServedFuture.wait_for(kWait) == std::future_status::ready);
                         } else {
                           otherServed.set_value();
                         }
                       }
                     });
  ASSERT_TRUE(lanes.Post(0, Marked(0, Clock::now())));
  ASSERT_TRUE(lanes.Post(1, Marked(1, Clock::now())));
  EXPECT_TRUE(firstSawIt.get_future().get());
}

// Past the lanes' pace: while a lane is held up, the requests that wait on
// it grow older than the patience by the lanes' clock, and when their turn
// comes they are dropped, not served late; a request that came later is
// served. A full lane takes no more.
TEST(RequestLanes, RequestsThatWaitedLongerThanThePatienceAreShedNotServedLate) {
  std::atomic<Clock::rep> nowTicks{Clock::now().time_since_epoch().count()};
  const auto now = [&] { return Clock::time_point(Clock::duration(nowTicks.load())); };
  std::promise<void> holding;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> lastServed;
  std::mutex mutex;
  std::vector<int> served;
  std::atomic<std::uint64_t> shed{0};
  {
    RequestLanes lanes(
        1, 3, kPatience, shed,
        [&](RequestLanes& self, std::size_t, std::span<const ReceivedRequest> batch) {
          for (const ReceivedRequest& request : batch) {
            if (!self.InTime(request)) continue;
            {
              const std::lock_guard lock(mutex);
              served.push_back(request.bytes[0]);
            }
            if (request.bytes[0] == 0) {
              holding.set_value();
              released.wait();
            }
            if (request.bytes[0] == 9) lastServed.set_value();
          }
        },
        now);
    ASSERT_TRUE(lanes.Post(0, Marked(0, now())));
    ASSERT_EQ(holding.get_future().wait_for(kWait), std::future_status::ready);
    for (std::uint8_t mark : {1, 2}) ASSERT_TRUE(lanes.Post(0, Marked(mark, now())));
    nowTicks += std::chrono::duration_cast<Clock::duration>(kPatience + std::chrono::milliseconds(1)).count();
    ASSERT_TRUE(lanes.Post(0, Marked(9, now())));
    EXPECT_FALSE(lanes.Post(0, Marked(10, now()))) << "the lane holds 3 waiting";
    release.set_value();
    ASSERT_EQ(lastServed.get_future().wait_for(kWait), std::future_status::ready);
  }
  EXPECT_EQ(served, (std::vector<int>{0, 9}));
  EXPECT_EQ(shed.load(), 3u) << "two too old, one to a full lane";
}

}  // namespace
