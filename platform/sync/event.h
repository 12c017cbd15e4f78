#pragma once
// Events: a flag that threads wait on, set and reset by others
// (CreateEvent, OpenEvent, SetEvent, ResetEvent, WaitForSingleObject).
//
// A named event is shared by every handle of the same name in this process
// (names compare exactly). The name exists while at least one handle holds
// the event; once the last one is gone, OpenEvent no longer finds it and a
// new CreateEvent makes a fresh event.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace tolmira::sync {

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;

class Event {
 public:
  Event(bool manual_reset, bool initially_set) : manual_reset_(manual_reset), set_(initially_set) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Sets the event: a manual-reset event wakes every waiter and stays set;
  // an auto-reset event lets one waiter through and is reset by it.
  void set();
  void reset();
  // WAIT_OBJECT_0 when the event was (or became) set within `ms`, else
  // WAIT_TIMEOUT. INFINITE waits without a limit.
  DWORD wait(DWORD ms);

 private:
  const bool manual_reset_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_;
};

using EventHandle = std::shared_ptr<Event>;

// Creates the event of that name, or opens it when it exists already (its
// reset mode and state then stay as they are, and `already_existed` is
// set). An empty name makes an unnamed event.
EventHandle CreateEvent(bool manual_reset, bool initially_set, std::wstring_view name,
                        bool* already_existed = nullptr);

// The existing event of that name, or null (ERROR_FILE_NOT_FOUND in Win32
// terms) when no handle holds one.
EventHandle OpenEvent(std::wstring_view name);

}  // namespace tolmira::sync
