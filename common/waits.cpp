/*
 * Splits a sleep into steps of at most kSleepStepMs, so that a set abort flag is noticed within
 * one step.
 */
#include "common/waits.h"

#include <algorithm>
#include <thread>

bool AbortableSleep(DWORD ms, const std::atomic<bool>* flag) {
  return AbortableSleep(ms, flag, [](DWORD step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(step));
  });
}

bool AbortableSleep(DWORD ms, const std::atomic<bool>* flag,
                    const std::function<void(DWORD)>& sleep_step) {
  for (DWORD left = ms; left > 0;) {
    // The flag is read only before each step: a zero wait returns true at once, and a flag set
    // during the last step is not seen.
    if (flag != nullptr && flag->load()) return false;
    const DWORD step = std::min(left, kSleepStepMs);
    sleep_step(step);
    left -= step;
  }
  return true;
}
