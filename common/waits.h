#pragma once
// Bounded waits of the service threads.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#include "platform/base/win_types.h"

// Waits up to `ms` for the completion of a thread, given by the future that
// the thread satisfies when it ends (std::future or std::shared_future).
// False only when the wait timed out: a thread that was never started (a
// null or empty future) counts as ended.
template <typename Future>
bool WaitHandleDone(const Future* done, DWORD ms) {
  if (done == nullptr || !done->valid()) return true;
  return done->wait_for(std::chrono::milliseconds(ms)) != std::future_status::timeout;
}

inline constexpr DWORD kSleepStepMs = 250;

// Sleeps `ms` in steps of at most 250 ms; before each step it returns false
// when `flag` (may be null) is set. True when the whole time has passed.
bool AbortableSleep(DWORD ms, const std::atomic<bool>* flag = nullptr);

// The same, each step slept by `sleep_step` (given the step's length).
bool AbortableSleep(DWORD ms, const std::atomic<bool>* flag,
                    const std::function<void(DWORD)>& sleep_step);
