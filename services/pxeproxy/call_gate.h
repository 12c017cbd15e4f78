#pragma once
// Calls that run side by side, and a call that must run with no other one:
// a caller waiting to run alone keeps new calls from starting (they pass the
// turnstile first), so it never waits for ever behind a stream of them.
#include <mutex>
#include <shared_mutex>

class CallGate {
 public:
  std::shared_lock<std::shared_mutex> Together() {
    const std::lock_guard pass(turnstile_);
    return std::shared_lock(calls_);
  }
  std::unique_lock<std::shared_mutex> Alone() {
    const std::lock_guard hold(turnstile_);
    return std::unique_lock(calls_);
  }

 private:
  std::mutex turnstile_;
  std::shared_mutex calls_;
};
