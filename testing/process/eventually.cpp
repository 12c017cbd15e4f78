/*
 * Polls the condition, sleeping step between tries; once the deadline passes it checks one final
 * time, so a late last sleep still counts.
 */
#include "testing/process/eventually.h"

#include <thread>

namespace tolmira::testing {

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                std::chrono::milliseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace tolmira::testing
