/*
 * Stands in for the service host's window. It records each WM_SERVICE_LOG line, taking the wParam
 * as the component id and the lParam as UTF-8 text, and answers 1, which is what send and log then
 * return. The handler and lines() use the same mutex, and lines() hands out a copy.
 */
#pragma once
// A window that records the WM_SERVICE_LOG lines sent to it, as the service
// host's window receives them.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "services/common/service_log_target.h"

struct LogLine {
  int component;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

class LogReceiver {
 public:
  LogReceiver()
      : window_(L"Log receiver", [this](tolmira::window::HWND, UINT message, WPARAM wparam,
                                        LPARAM lparam) -> LRESULT {
          if (message != WM_SERVICE_LOG) return 0;
          std::lock_guard lock(mutex_);
          lines_.push_back({static_cast<int>(static_cast<std::intptr_t>(wparam)),
                            reinterpret_cast<const char*>(lparam)});
          return 1;
        }) {}

  tolmira::window::HWND handle() const { return window_.handle(); }
  void destroy() { window_.destroy(); }

  std::vector<LogLine> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  // Declared last, so it is destroyed first, before the mutex and the list that its handler uses.
  tolmira::window::Window window_;
};
