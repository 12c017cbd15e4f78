#pragma once
// A host window for a service thread entry: records the WM_SERVICE_LOG
// lines of one component and lets a test wait for one.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "services/common/service_log_target.h"

namespace tolmira::testing {

class LogWaiter {
 public:
  explicit LogWaiter(LOG_COMPONENT component)
      : window_(L"Service log", [this, component](tolmira::window::HWND, UINT message, WPARAM wparam,
                                                  LPARAM lparam) -> LRESULT {
          if (message != WM_SERVICE_LOG || wparam != static_cast<WPARAM>(component)) return 0;
          {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(reinterpret_cast<const char*>(lparam));
          }
          changed_.notify_all();
          return 1;
        }) {}

  void* handle() const { return window_.handle(); }

  // Whether a line beginning with `text` came, waiting for it at most
  // `limit`.
  bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return HasLocked(text); });
  }
  bool Has(const std::string& text) {
    std::lock_guard lock(mutex_);
    return HasLocked(text);
  }
  // The number of lines so far that begin with `text`.
  std::size_t Count(const std::string& text) {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) { return Begins(line, text); }));
  }
  // The first of `texts` that a line begins with, waiting for one at most
  // `limit`; empty when none came.
  std::string WaitForFirstOf(std::initializer_list<std::string> texts,
                             std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    std::string seen;
    changed_.wait_for(lock, limit, [&] {
      const auto found = std::find_if(texts.begin(), texts.end(), [&](const std::string& text) { return HasLocked(text); });
      if (found != texts.end()) seen = *found;
      return found != texts.end();
    });
    return seen;
  }
  // Whether a line holding `text` came, waiting for it at most `limit`.
  bool WaitForContaining(const std::string& text, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      return std::any_of(lines_.begin(), lines_.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
    });
  }
  // The lines so far.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Forgets the lines so far.
  void Forget() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  static bool Begins(const std::string& line, const std::string& text) { return line.rfind(text, 0) == 0; }
  bool HasLocked(const std::string& text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) { return Begins(line, text); });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  tolmira::window::Window window_;
};

}  // namespace tolmira::testing
