/*
 * DatabaseCalls is the state a worker thread shares with whoever stops it. Stop marks it and
 * cancels the call in hand, End marks the thread finished, and the waits watch both flags under
 * one mutex. DatabaseThread runs the work and then End, and its destructor stops the work and
 * waits only briefly.
 */
#include "services/pxeproxy/database_thread.h"

#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"

void DatabaseCalls::Stop() {
  long calling = 0;
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    calling = calling_;
    cancelled_ = calling != 0;
  }
  changed_.notify_all();
  // The handle is captured by value, so the detached cancel touches nothing of this object after
  // Stop returns.
  if (calling != 0) std::thread([calling] { DB_CancelCall(calling); }).detach();
}

bool DatabaseCalls::Stopping() const {
  const std::lock_guard lock(mutex_);
  return stop_;
}

void DatabaseCalls::End() {
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

bool DatabaseCalls::WaitEnded(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return ended_; });
}

void DatabaseCalls::WaitEndedOrStopped() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ended_ || stop_; });
}

DatabaseThread::DatabaseThread(DatabaseCalls& calls, std::function<void()> run, std::function<void()> stop,
                               std::wstring leftLine)
    : calls_(calls),
      stop_(std::move(stop)),
      leftLine_(std::move(leftLine)),
      thread_([run = std::move(run), &calls] {
        run();
        // The lambda still owns run and its captures here, which keeps calls alive for End even
        // after the thread is detached.
        calls.End();
      }) {}

DatabaseThread::~DatabaseThread() {
  stop_();
  if (calls_.WaitEnded(kStopWait)) {
    thread_.join();
    return;
  }
  LogMessage(LogLevel::detail, L"%s", leftLine_);
  thread_.detach();
}
