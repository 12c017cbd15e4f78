/*
 * Runs a thread's message loop over a LoopQueue whose mutex guards posted messages, timers, a
 * pending quit code and a closed flag. Posts, timer changes and quit requests may come from any
 * thread and wake the waiting loop through one condition variable. next() hands out a posted
 * message, then the quit result, then a due timer, and run() or dispatch_pending() deliver each
 * outside the queue lock, so a handler may itself post or kill timers.
 */
#include "platform/window/message_loop.h"

#include <algorithm>

#include "platform/window/receiver.h"

namespace tolmira::window {

namespace {

constexpr UINT kMinimumTimerMs = 10;

void dispatch(const PostedMessage& m) {
  // The receiver is looked up at delivery, so a message whose window is gone by then is dropped.
  if (const auto receiver = find_receiver(m.hwnd)) {
    deliver(receiver, m.hwnd, m.message, m.wparam, m.lparam);
  }
}

}  // namespace

bool LoopQueue::post(const PostedMessage& message) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    messages_.push_back(message);
  }
  changed_.notify_all();
  return true;
}

bool LoopQueue::set_timer(HWND hwnd, UINT_PTR id, Clock::duration period) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    // Setting an existing timer again restarts its period from now.
    const Clock::time_point due = Clock::now() + period;
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != timers_.end()) {
      it->period = period;
      it->due = due;
    } else {
      timers_.push_back({hwnd, id, period, due});
    }
  }
  changed_.notify_all();
  return true;
}

// No notify is needed: removing a timer never makes anything due sooner.
bool LoopQueue::kill_timer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(mutex_);
  return std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

void LoopQueue::forget_window(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
  std::erase_if(messages_, [&](const PostedMessage& m) { return m.hwnd == hwnd; });
}

void LoopQueue::close() {
  {
    std::lock_guard lock(mutex_);
    // Later post and set_timer calls fail; a quit code already set stays.
    closed_ = true;
    messages_.clear();
    timers_.clear();
  }
  changed_.notify_all();
}

void LoopQueue::request_quit(int exit_code) {
  {
    std::lock_guard lock(mutex_);
    quit_code_ = exit_code;
  }
  changed_.notify_all();
}

std::optional<PostedMessage> LoopQueue::take_due_timer(Clock::time_point now) {
  auto due = std::min_element(timers_.begin(), timers_.end(),
                              [](const Timer& a, const Timer& b) { return a.due < b.due; });
  if (due == timers_.end() || due->due > now) return std::nullopt;
  // The next due time counts from now, not from the old due time: after the loop is busy for 35 ms
  // on a 10 ms timer, one WM_TIMER is made and the next is due 10 ms later.
  due->due = now + due->period;
  return PostedMessage{due->hwnd, WM_TIMER, due->id, 0};
}

std::optional<LoopQueue::Clock::time_point> LoopQueue::earliest_due() const {
  auto due = std::min_element(timers_.begin(), timers_.end(),
                              [](const Timer& a, const Timer& b) { return a.due < b.due; });
  if (due == timers_.end()) return std::nullopt;
  return due->due;
}

std::optional<PostedMessage> LoopQueue::next(bool block, bool consume_quit,
                                             std::optional<int>& quit_code) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!messages_.empty()) {
      const PostedMessage m = messages_.front();
      messages_.pop_front();
      return m;
    }
    // Checked after posted messages, so messages posted before quit() are still handled.
    if (quit_code_) {
      quit_code = quit_code_;
      if (consume_quit) quit_code_.reset();
      return std::nullopt;
    }
    if (auto timer = take_due_timer(Clock::now())) return timer;
    if (!block) return std::nullopt;
    if (const auto due = earliest_due()) {
      // Wakes at the earliest due time or on any change; the loop then checks everything again,
      // which also absorbs spurious wakeups.
      changed_.wait_until(lock, *due);
    } else {
      changed_.wait(lock);
    }
  }
}

MessageLoop::MessageLoop() : queue_(std::make_shared<LoopQueue>()) {}

// Receivers hold the queue too, so it outlives the loop; closing it makes their later posts fail.
MessageLoop::~MessageLoop() { queue_->close(); }

int MessageLoop::run() {
  for (;;) {
    std::optional<int> quit_code;
    const auto message = queue_->next(true, true, quit_code);
    if (!message) return quit_code.value_or(0);
    dispatch(*message);
  }
}

bool MessageLoop::dispatch_pending() {
  for (;;) {
    std::optional<int> quit_code;
    const auto message = queue_->next(false, false, quit_code);
    // The quit request is left in place, so a later run() still returns its code.
    if (!message) return !quit_code.has_value();
    dispatch(*message);
  }
}

void MessageLoop::quit(int exit_code) { queue_->request_quit(exit_code); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms) {
  if (id == 0) return 0;
  const auto receiver = find_receiver(hwnd);
  if (!receiver || !receiver->queue) return 0;
  // Periods below 10 ms are raised: SetTimer(h, 5, 1) ticks every 10 ms.
  const auto period = std::chrono::milliseconds(std::max(elapse_ms, kMinimumTimerMs));
  return receiver->queue->set_timer(hwnd, id, period) ? id : 0;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  const auto receiver = find_receiver(hwnd);
  if (!receiver || !receiver->queue) return FALSE;
  return receiver->queue->kill_timer(hwnd, id) ? TRUE : FALSE;
}

}  // namespace tolmira::window
