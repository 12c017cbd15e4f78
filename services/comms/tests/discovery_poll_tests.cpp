// The poll of the management library's discovery answers: it ends on the
// answer that says so, on the stop flag, and when its time is up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "services/comms/mgt/DiscoveryPoll.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Stop-flag callback that never asks the poll to stop, so only the answers or the time limit can
// end these polls.
bool NeverStopped() { return false; }

TEST(DiscoveryPoll, TakesAnswersUntilOneEndsThePoll) {
  int answers = 0;
  const PollEnd end = PollDiscovery(
      [&] {
        ++answers;
        // Answers 1 and 3 return Next, answers 2 and 4 return Wait, and answer 5 returns End. The
        // poll must therefore take exactly five answers and report Ended, with no time-out on the
        // way.
        if (answers == 5) return PollStep::End;
        return answers % 2 == 0 ? PollStep::Wait : PollStep::Next;
      },
      {NeverStopped, 10s, 1ms});
  EXPECT_EQ(end, PollEnd::Ended);
  EXPECT_EQ(answers, 5);
}

TEST(DiscoveryPoll, ALibraryThatStaysBusyIsLeftWhenTheTimeIsUp) {
  int answers = 0;
  const Clock::time_point start = Clock::now();
  // A library that answers Wait every time is asked more than once and then left with OutOfTime,
  // never before the 300 ms limit. The 3 s ceiling catches a poll that overshoots its limit by
  // far.
  const PollEnd end = PollDiscovery(
      [&] {
        ++answers;
        return PollStep::Wait;
      },
      {NeverStopped, 300ms, 20ms});
  const Clock::duration took = Clock::now() - start;
  EXPECT_EQ(end, PollEnd::OutOfTime);
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 3s);
  EXPECT_GT(answers, 1);
}

TEST(DiscoveryPoll, AnswersWithoutWaitAreBoundedToo) {
  // Next answers bring no wait between them, so only the 100 ms limit can end this loop.
  const PollEnd end = PollDiscovery([] { return PollStep::Next; }, {NeverStopped, 100ms, 1s});
  EXPECT_EQ(end, PollEnd::OutOfTime);
}

TEST(DiscoveryPoll, TheStopFlagEndsTheWaitBetweenBusyAnswers) {
  std::atomic<bool> stop{false};
  std::atomic<int> answers{0};
  // The stopper sets the flag only after the first answer. With a ten-minute limit and wait, the
  // poll can return Stopped after one answer and well within 5 s only if the flag cuts the wait
  // short.
  std::thread stopper([&] {
    while (answers.load() == 0) std::this_thread::sleep_for(1ms);
    stop = true;
  });
  const Clock::time_point start = Clock::now();
  const PollEnd end = PollDiscovery(
      [&] {
        ++answers;
        return PollStep::Wait;
      },
      {[&] { return stop.load(); }, 10min, 10min});
  stopper.join();
  EXPECT_EQ(end, PollEnd::Stopped);
  EXPECT_EQ(answers.load(), 1);
  EXPECT_LT(Clock::now() - start, 5s);
}

TEST(DiscoveryPoll, AStoppedServiceAsksNoAnswer) {
  int answers = 0;
  // A stop flag that is already set when the poll starts gives Stopped before the library is asked
  // even once.
  const PollEnd end = PollDiscovery(
      [&] {
        ++answers;
        return PollStep::End;
      },
      {[] { return true; }, 10s, 1ms});
  EXPECT_EQ(end, PollEnd::Stopped);
  EXPECT_EQ(answers, 0);
}

}  // namespace
