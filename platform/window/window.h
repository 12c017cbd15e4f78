#pragma once
// Window handles and messages between the threads of one process.
//
// A window is a registered receiver: a handler taking a message and its two
// parameters, with a lock of its own and, optionally, the message loop of the
// thread that owns it. Handles are never reused, so a stale handle never
// reaches a newer window.
//
//   - SendMessage calls the handler on the sender's thread, under the
//     window's lock, and returns the handler's result. A window that is gone
//     (destroyed, or never existed) answers 0 at once. The lock is recursive:
//     a handler may send to its own window or destroy it.
//   - PostMessage queues the message to the window's loop; the thread that
//     runs the loop calls the handler later, under the same lock.
//   - Destroying a window waits for a handler that is running on another
//     thread, so that nothing calls the handler once destroy() returns. A
//     handler must therefore never wait for the thread that destroys its
//     window; it hands work to that thread by posting.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace tolmira::window {

struct WindowId;
// A window handle. nullptr is no window.
using HWND = WindowId*;
using UINT_PTR = std::uintptr_t;

inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;

using WindowProc = std::function<LRESULT(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)>;

class MessageLoop;
struct Receiver;

// A registered window, unregistered when destroyed. With a loop, messages
// posted to the window and its timers are handled by the thread that runs
// that loop; without one it only receives sent messages.
class Window {
 public:
  Window(std::wstring_view title, WindowProc proc, MessageLoop* loop = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND handle() const { return handle_; }
  // Unregisters the window now (DestroyWindow); later calls do nothing.
  void destroy();

 private:
  HWND handle_;
  std::shared_ptr<Receiver> receiver_;
};

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// FALSE when the window is gone or has no message loop.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL IsWindow(HWND hwnd);

// The title; empty for a window that is gone.
std::wstring GetWindowText(HWND hwnd);
BOOL SetWindowText(HWND hwnd, std::wstring_view title);

// The newest window whose title equals `title` (case ignored), or nullptr.
HWND FindWindow(std::wstring_view title);
// Calls `callback` for each window, oldest first, until it returns false.
// Windows created or destroyed meanwhile may or may not be visited.
void EnumWindows(const std::function<bool(HWND)>& callback);

}  // namespace tolmira::window
