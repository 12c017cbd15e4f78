#pragma once
// The log target of one deliverable: the window that receives its lines, its
// LOG_COMPONENT id and its report level, read once from the registry. Every
// member may be called from any thread; each line is converted in a buffer
// of its own call.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/window/window.h"

inline constexpr UINT WM_SERVICE_LOG = tolmira::window::WM_USER + 0x1000;  // 0x1400

enum LOG_COMPONENT : int {
  LOG_COMPONENT_PXE_PROXY = 1,
  LOG_COMPONENT_TFTP = 2,
  LOG_COMPONENT_CLIENT_COMMS = 3,
  LOG_COMPONENT_IMPORTER = 4,
};

// Report levels: 0 must always be seen, higher is more detailed.
inline constexpr int kDefaultReportLevel = 4;
// A line keeps at most this many characters, its 8-bit copy at most this
// many bytes (never a part of a character); the rest is cut off.
inline constexpr std::size_t kLogLineChars = 1023;
inline constexpr std::size_t kLogLineBytes = 1759;

class ServiceLogTarget {
 public:
  using HWND = tolmira::window::HWND;

  void set_window(HWND window) { window_.store(window); }
  HWND window() const { return window_.load(); }
  void set_component_id(int id) { component_id_.store(id); }
  int component_id() const { return component_id_.load(); }
  // The registry key under HKEY_LOCAL_MACHINE and the REG_DWORD value name
  // of the report level.
  void set_level_key(std::wstring_view key);
  std::wstring level_key() const;
  void set_level_value(std::wstring_view name);
  std::wstring level_value() const;

  // Read on the first call: the level value, or, when it cannot be read, 4,
  // which is then written there. The read is logged ("Report level read as:
  // %d" at level 6, "Report level not read, using %d as default" at level 3)
  // after the level is cached. Without a level value name the level is 4
  // and the registry is not touched.
  int report_level();

  // Sends the text (cut to the limits, as UTF-8) to the window with the
  // component id as wParam; what SendMessage returns, 0 without a window.
  LRESULT send(UINT message, std::wstring_view text) const;

  // WM_SERVICE_LOG of a line at `level`, unless the level is above the
  // report level: then nothing is sent and the report level is returned.
  int log(int level, std::wstring_view text);

 private:
  std::atomic<HWND> window_{nullptr};
  std::atomic<int> component_id_{-1};
  std::atomic<int> report_level_{kDefaultReportLevel};
  std::atomic<bool> level_not_read_{true};
  mutable std::mutex mutex_;  // the two names, and the first read of the level
  std::wstring level_key_;
  std::wstring level_value_;
};
