#include "services/comms/mgt/DiscoveryPoll.h"

#include <algorithm>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The longest sleep between two looks at the stop flag.
constexpr std::chrono::milliseconds kStopCheck(50);

// Sleeps `pause`, but not past `deadline`; false when the stop flag was set.
bool Pause(const PollBounds& bounds, Clock::time_point deadline) {
  const Clock::time_point end = std::min(Clock::now() + bounds.pause, deadline);
  while (Clock::now() < end) {
    if (bounds.stopped()) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(kStopCheck, end - Clock::now()));
  }
  return true;
}

}  // namespace

PollEnd PollDiscovery(const std::function<PollStep()>& answer, const PollBounds& bounds) {
  const Clock::time_point deadline = Clock::now() + bounds.limit;
  for (;;) {
    if (bounds.stopped()) return PollEnd::Stopped;
    if (Clock::now() >= deadline) return PollEnd::OutOfTime;
    switch (answer()) {
      case PollStep::End:
        return PollEnd::Ended;
      case PollStep::Wait:
        if (!Pause(bounds, deadline)) return PollEnd::Stopped;
        break;
      case PollStep::Next:
        break;
    }
  }
}
