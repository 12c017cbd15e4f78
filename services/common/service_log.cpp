/*
 * Gives this deliverable one log target, created on first use, and forwards each setter, getter
 * and send to it. Debug text bypasses the target and goes straight to standard error.
 */
#include "services/common/service_log.h"

#include <unistd.h>

#include "platform/text/text.h"

ServiceLogTarget& ThisDeliverableLog() {
  // Never destroyed: threads may still log while the process exits.
  static auto* const target = new ServiceLogTarget;
  return *target;
}

void SetLogRegKey(std::wstring_view key) { ThisDeliverableLog().set_level_key(key); }
std::wstring GetLogRegKey() { return ThisDeliverableLog().level_key(); }
void SetLogRegValue(std::wstring_view name) { ThisDeliverableLog().set_level_value(name); }
std::wstring GetLogRegValue() { return ThisDeliverableLog().level_value(); }
void SetLogHwnd(tolmira::window::HWND window) { ThisDeliverableLog().set_window(window); }
tolmira::window::HWND GetLogHwnd() { return ThisDeliverableLog().window(); }
void SetLogComponentId(int id) { ThisDeliverableLog().set_component_id(id); }
int GetLogComponentId() { return ThisDeliverableLog().component_id(); }
// The first call reads the level from the registry under the key and value set so far and caches
// it. SetLogRegKey and SetLogRegValue must therefore come before the first line is logged.
int GetReportLevel() { return ThisDeliverableLog().report_level(); }

LRESULT SendLogText(LogLevel /*level*/, UINT message, std::wstring_view text) {
  // The level is dropped here. Filtering by level happens in callers such as LogMessage before
  // this is reached.
  return ThisDeliverableLog().send(message, text);
}

void SendDebugText(std::wstring_view text) {
  const std::string line = tolmira::text::narrow(text) + '\n';
  // One write, so that the lines of several threads do not interleave.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}
