#pragma once
// Level-filtered logging of a server-side deliverable into the service
// host's window (WM_SERVICE_LOG, see service_log_target.h).
//
// The log target belongs to each deliverable, not to the process: these
// routines are linked into every deliverable with hidden visibility (the
// static target tolmira_service_log, which linking tolmira_service_common
// brings along), so that each library keeps its own window, component id and
// report level.
//
// Set-up before the first line: SetLogHwnd, SetLogComponentId, SetLogRegKey
// (config_names::kServiceRootKey) and SetLogRegValue (the deliverable's
// report-level value). Lines logged before SetLogHwnd reach no window.
#include <string>
#include <string_view>

#include "platform/text/format.h"
#include "services/common/service_log_target.h"

// The level of a line: a line is sent when its level is at most the
// deliverable's report level (kDefaultReportLevel unless the registry says
// otherwise). Lower is more important; the numbers are the ones the report
// levels in the registry are written in.
enum class LogLevel : int {
  always = 0,    // a failure the administrator must see, at any report level
  failure = 1,   // an operation on one terminal failed
  activity = 2,  // what the service does: actions, discoveries, their results
  warning = 3,   // a request refused, a setting missing; the service goes on
  notice = 4,    // unusual but handled; the last level shown by default
  detail = 5,    // the steps of an action
  status = 6,    // start-up, shut-down and the settings read
  debug = 7,     // values and handles for debugging
  trace = 8,     // each step of the polling and dispatch loops
  verbose = 11,  // the worker counts of every pass
};

// This deliverable's log target.
[[gnu::visibility("hidden")]] ServiceLogTarget& ThisDeliverableLog();

[[gnu::visibility("hidden")]] void SetLogRegKey(std::wstring_view key);
[[gnu::visibility("hidden")]] std::wstring GetLogRegKey();
[[gnu::visibility("hidden")]] void SetLogRegValue(std::wstring_view name);
[[gnu::visibility("hidden")]] std::wstring GetLogRegValue();
[[gnu::visibility("hidden")]] void SetLogHwnd(tolmira::window::HWND window);
[[gnu::visibility("hidden")]] tolmira::window::HWND GetLogHwnd();
[[gnu::visibility("hidden")]] void SetLogComponentId(int id);
[[gnu::visibility("hidden")]] int GetLogComponentId();
[[gnu::visibility("hidden")]] int GetReportLevel();
// The level is not used.
[[gnu::visibility("hidden")]] LRESULT SendLogText(LogLevel level, UINT message, std::wstring_view text);
// Writes the text and a line break to the debugging output (standard error),
// never to the log window.
[[gnu::visibility("hidden")]] void SendDebugText(std::wstring_view text);

// printf-style: a line above the report level is dropped unformatted (the
// result is the report level); otherwise the result is SendLogText's.
template <typename... Args>
[[gnu::visibility("hidden")]] int LogMessage(LogLevel level, std::wstring_view format, const Args&... args) {
  const int report_level = GetReportLevel();
  if (static_cast<int>(level) > report_level) return report_level;
  return static_cast<int>(SendLogText(level, WM_SERVICE_LOG, tolmira::text::format(format, args...)));
}

// printf-style, sent at any report level (as LogLevel::always).
template <typename... Args>
[[gnu::visibility("hidden")]] int LogError(std::wstring_view format, const Args&... args) {
  return static_cast<int>(SendLogText(LogLevel::always, WM_SERVICE_LOG, tolmira::text::format(format, args...)));
}

// printf-style, to the debugging output only.
template <typename... Args>
[[gnu::visibility("hidden")]] void DebugMessage(std::wstring_view format, const Args&... args) {
  SendDebugText(tolmira::text::format(format, args...));
}
