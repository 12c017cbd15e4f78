#pragma once
// The polling of the management library's discovery answers. The library
// answers "busy" for as long as its discovery runs; the poll waits between
// such answers, and ends when the service stops or when its time is up, so
// that a library that never finishes cannot hold the service's thread.
#include <chrono>
#include <functional>

// What one answer asks of the poll.
enum class PollStep { Next, Wait, End };

// How a poll ended: an answer ended it, the stop flag was set, or the time
// ran out.
enum class PollEnd { Ended, Stopped, OutOfTime };

struct PollBounds {
  std::function<bool()> stopped;    // checked before each answer and during each wait
  std::chrono::milliseconds limit;  // the whole poll's time
  std::chrono::milliseconds pause;  // the wait after an answer that asks for it
};

// Takes answers until one returns End, the stop flag is set or the limit
// has passed.
PollEnd PollDiscovery(const std::function<PollStep()>& answer, const PollBounds& bounds);
