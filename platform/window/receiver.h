#pragma once
// Inside the window facility: the registered receivers and the queue of a
// message loop, shared by window.cpp and message_loop.cpp.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace tolmira::window {

struct LoopQueue;

struct Receiver {
  Receiver(std::wstring title_text, WindowProc handler, std::shared_ptr<LoopQueue> loop_queue)
      : title(std::move(title_text)), proc(std::move(handler)), queue(std::move(loop_queue)) {}

  std::wstring title;                // guarded by the table's lock
  const WindowProc proc;
  const std::shared_ptr<LoopQueue> queue;  // null: the window has no loop
  std::recursive_mutex lock;         // held while the handler runs
  std::atomic<bool> alive{true};
};

// The receiver of a live window, or null.
std::shared_ptr<Receiver> find_receiver(HWND hwnd);
// Calls the handler under the receiver's lock; 0 once the window is gone.
LRESULT deliver(const std::shared_ptr<Receiver>& receiver, HWND hwnd, UINT message,
                WPARAM wparam, LPARAM lparam);

struct PostedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

struct LoopQueue {
  using Clock = std::chrono::steady_clock;

  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    Clock::duration period;
    Clock::time_point due;
  };

  bool post(const PostedMessage& message);
  bool set_timer(HWND hwnd, UINT_PTR id, Clock::duration period);
  bool kill_timer(HWND hwnd, UINT_PTR id);
  // Forgets the timers and the waiting messages of a destroyed window.
  void forget_window(HWND hwnd);
  void close();
  void request_quit(int exit_code);

  // The next message to handle: a posted one first, else a due timer's
  // WM_TIMER. Blocks for one when `block`; nothing when there is none (not
  // blocking) or when quit was requested (then `quit_code` is set and, when
  // `consume_quit`, the request is cleared).
  std::optional<PostedMessage> next(bool block, bool consume_quit, std::optional<int>& quit_code);

 private:
  std::optional<PostedMessage> take_due_timer(Clock::time_point now);
  std::optional<Clock::time_point> earliest_due() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PostedMessage> messages_;
  std::vector<Timer> timers_;
  std::optional<int> quit_code_;
  bool closed_ = false;
};

}  // namespace tolmira::window
