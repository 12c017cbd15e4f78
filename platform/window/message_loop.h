#pragma once
// The message loop of a thread: the queue that messages posted to its
// windows wait in, and the timers of those windows.
#include <memory>

#include "platform/base/win_types.h"
#include "platform/window/window.h"

namespace tolmira::window {

struct LoopQueue;

class MessageLoop {
 public:
  MessageLoop();
  // Windows of this loop can no longer post or set timers afterwards;
  // messages still waiting are dropped.
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Handles posted messages and due timers until quit() is called, then
  // returns its exit code. Posted messages go first; a timer's WM_TIMER is
  // produced when the queue is empty and the timer is due (several missed
  // periods make one message).
  int run();
  // Handles what is waiting now, without blocking (a PeekMessage loop).
  // False when quit() was called; the request stays for run().
  bool dispatch_pending();
  // Makes run() return with `exit_code` (PostQuitMessage); any thread.
  void quit(int exit_code = 0);

 private:
  friend class Window;
  std::shared_ptr<LoopQueue> queue_;
};

// Starts or restarts the timer `id` of a window that has a loop: WM_TIMER
// with wparam = id every `elapse_ms` (at least 10 ms). Returns `id`, or 0
// when the window is gone or has no loop, or `id` is 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace tolmira::window
