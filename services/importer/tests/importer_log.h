#pragma once
// A window that collects the WM_SERVICE_LOG lines sent to it, and the log
// set-up of the importer's code in the test program.
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

class CollectedLog {
 public:
  CollectedLog();

  tolmira::window::HWND Handle() const { return m_window.handle(); }
  // The texts received so far, each with its LOG_COMPONENT id.
  std::vector<std::pair<WPARAM, std::string>> Lines() const;
  bool Contains(std::string_view text) const;
  // Waits until a line equal to `text` arrives; false after 60 s.
  bool WaitFor(std::string_view text) const;

 private:
  LRESULT Receive(UINT message, WPARAM wparam, LPARAM lparam);

  mutable std::mutex m_lock;
  mutable std::condition_variable m_arrived;
  std::vector<std::pair<WPARAM, std::string>> m_lines;
  tolmira::window::Window m_window;
};

// Points the importer code's log target at `window` and writes a report
// level of 11 for it into the registry (under the current $TOLMIRA_ROOT).
void LogImporterTo(tolmira::window::HWND window);
