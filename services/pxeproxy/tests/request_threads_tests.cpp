// The proxy's request threads: a key's jobs in order on one lane, other keys
// beside them, and a bounded wait.
#include "services/pxeproxy/request_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Bounds each wait, so a lane that never runs a job fails the test instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(30);

TEST(RequestThreads, TheJobsOfOneKeyRunInTheOrderPostedOnOneLane) {
  std::mutex mutex;
  std::vector<int> order;
  std::set<std::size_t> lanesUsed;
  std::promise<void> done;
  {
    // Four lanes and a limit of 1000 waiting jobs each, so none of the 500 posts is refused.
    RequestThreads threads(4, 1000);
    for (int n = 0; n < 500; ++n) {
      // Every job uses key 12345, so all of them land on lane 12345 % 4 = 1 and must run in the
      // order they were posted.
      ASSERT_TRUE(threads.Post(12345, [&, n](std::size_t lane) {
        const std::lock_guard lock(mutex);
        order.push_back(n);
        lanesUsed.insert(lane);
        if (n == 499) done.set_value();
      }));
    }
    ASSERT_EQ(done.get_future().wait_for(kPatience), std::future_status::ready);
  }
  ASSERT_EQ(order.size(), 500u);
  for (int n = 0; n < 500; ++n) EXPECT_EQ(order[static_cast<std::size_t>(n)], n);
  EXPECT_EQ(lanesUsed, std::set<std::size_t>{12345 % 4});
}

TEST(RequestThreads, AnotherKeyIsServedWhileAJobWaits) {
  std::promise<void> otherRan;
  std::shared_future<void> otherRanFuture = otherRan.get_future().share();
  std::promise<bool> firstSawIt;
  // Keys 0 and 1 fall on different lanes of the two, so the second job runs while the first blocks
  // waiting for it. On one shared lane, the first job would time out after kPatience and report
  // false.
  RequestThreads threads(2, 10);
  ASSERT_TRUE(threads.Post(0, [&](std::size_t) {
    firstSawIt.set_value(otherRanFuture.wait_for(kPatience) == std::future_status::ready);
  }));
  ASSERT_TRUE(threads.Post(1, [&](std::size_t) { otherRan.set_value(); }));
  EXPECT_TRUE(firstSawIt.get_future().get());
}

TEST(RequestThreads, ALaneHoldsOnlyItsLimitOfWaitingJobs) {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  int ran = 0;
  {
    // One lane that takes at most two waiting jobs.
    RequestThreads threads(1, 2);
    ASSERT_TRUE(threads.Post(0, [&](std::size_t) {
      started.set_value();
      released.wait();
    }));
    ASSERT_EQ(started.get_future().wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(threads.Post(0, [&](std::size_t) { ++ran; }));
    // Key 7 shares the only lane, so it counts against the same limit. The running job does not
    // count, which leaves room for two waiting jobs and refuses the third.
    EXPECT_TRUE(threads.Post(7, [&](std::size_t) { ++ran; }));
    EXPECT_FALSE(threads.Post(0, [&](std::size_t) { ++ran; })) << "a third waiting job";
    std::promise<void> last;
    release.set_value();
    // The lane takes jobs again once the waiting ones have run.
    while (!threads.Post(0, [&](std::size_t) { last.set_value(); })) std::this_thread::yield();
    ASSERT_EQ(last.get_future().wait_for(kPatience), std::future_status::ready);
  }
  // The refused job never ran, so only the two accepted jobs added to `ran`.
  EXPECT_EQ(ran, 2);
}

}  // namespace
