/*
 * CollectedLog keeps the text of every WM_SERVICE_LOG message its window receives, together with
 * the component id from wparam, under m_lock. Each new line wakes WaitFor callers.
 */
#include "services/importer/tests/importer_log.h"

#include <algorithm>
#include <chrono>

#include "platform/registry/registry.h"
#include "services/common/service_log.h"

CollectedLog::CollectedLog()
    : m_window(L"collected log", [this](tolmira::window::HWND, UINT message, WPARAM wparam, LPARAM lparam) {
        return Receive(message, wparam, lparam);
      }) {}

LRESULT CollectedLog::Receive(UINT message, WPARAM wparam, LPARAM lparam) {
  // Any other message is ignored and answered with 0.
  if (message != WM_SERVICE_LOG) return 0;
  {
    const std::lock_guard guard(m_lock);
    // lparam is read as a terminated text and copied at once.
    m_lines.emplace_back(wparam, reinterpret_cast<const char*>(lparam));
  }
  // The notification comes after the lock is released; WaitFor rechecks every line on each wake.
  m_arrived.notify_all();
  return 0;
}

std::vector<std::pair<WPARAM, std::string>> CollectedLog::Lines() const {
  const std::lock_guard guard(m_lock);
  return m_lines;
}

bool CollectedLog::Contains(std::string_view text) const {
  const std::lock_guard guard(m_lock);
  return std::any_of(m_lines.begin(), m_lines.end(), [text](const auto& line) { return line.second == text; });
}

bool CollectedLog::WaitFor(std::string_view text) const {
  std::unique_lock guard(m_lock);
  return m_arrived.wait_for(guard, std::chrono::seconds(60), [&] {
    return std::any_of(m_lines.begin(), m_lines.end(), [text](const auto& line) { return line.second == text; });
  });
}

void LogImporterTo(tolmira::window::HWND window) {
  // Level 11 is written under the same key and value the importer code is then told to read, and
  // component id 4 matches the id the importer's lines carry.
  tolmira::registry::write_dword(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Quarnelle",
                                 L"Minimum Report Level", 11);
  SetLogHwnd(window);
  SetLogComponentId(4);
  SetLogRegKey(L"SOFTWARE\\Tolmira\\Quarnelle");
  SetLogRegValue(L"Minimum Report Level");
}
