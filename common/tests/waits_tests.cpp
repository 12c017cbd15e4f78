/*
 * Checks that AbortableSleep sleeps in steps of at most 250 ms and stops early when a flag is set,
 * and that WaitHandleDone reports false only for a wait that timed out.
 */
#include "common/waits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AbortableSleep, SleepsInStepsOfAtMost250Milliseconds) {
  struct Case {
    DWORD ms;
    std::vector<DWORD> steps;
  };
  // 600 ms is cut into 250, 250 and 100; 0 ms takes no steps and still returns true.
  const Case cases[] = {{600, {250, 250, 100}}, {250, {250}}, {1, {1}}, {0, {}}};
  for (const Case& c : cases) {
    std::vector<DWORD> steps;
    EXPECT_TRUE(AbortableSleep(c.ms, nullptr, [&](DWORD step) { steps.push_back(step); }));
    EXPECT_EQ(steps, c.steps) << c.ms;
  }
  EXPECT_TRUE(AbortableSleep(1));
}

TEST(AbortableSleep, AFlagEndsTheSleepBeforeTheNextStep) {
  std::atomic<bool> stop{true};
  std::vector<DWORD> steps;
  const auto record = [&](DWORD step) { steps.push_back(step); };
  // A flag that is already set stops the sleep before any step and returns false.
  EXPECT_FALSE(AbortableSleep(600, &stop, record));
  EXPECT_TRUE(steps.empty());

  stop = false;
  // A flag set during a step ends the sleep after that step, so only one 250 ms step is taken.
  EXPECT_FALSE(AbortableSleep(600, &stop, [&](DWORD step) {
    record(step);
    stop = true;
  }));
  EXPECT_EQ(steps, std::vector<DWORD>{250});
  EXPECT_FALSE(AbortableSleep(600, &stop));
}

TEST(WaitHandleDone, OnlyATimedOutWaitIsFalse) {
  // A null pointer and a future with no shared state both count as done.
  EXPECT_TRUE(WaitHandleDone(static_cast<const std::future<void>*>(nullptr), 0));
  const std::future<void> never_started;
  EXPECT_TRUE(WaitHandleDone(&never_started, 0));

  std::promise<void> running;
  const std::shared_future<void> done = running.get_future().share();
  EXPECT_FALSE(WaitHandleDone(&done, 0));
  running.set_value();
  EXPECT_TRUE(WaitHandleDone(&done, 0));
}

}  // namespace
