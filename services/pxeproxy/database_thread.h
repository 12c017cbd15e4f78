#pragma once
// Database work on a thread of its own that a stop never waits for long:
// the stop cancels the database call in hand (DatabaseCalls), and the owner
// waits for the thread at most kStopWait (DatabaseThread), past which it
// leaves it to end by itself (Linux cannot end one thread). What the thread
// uses it holds a share of, so it touches nothing freed.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

// The calls of one thread that a stop cancels, and the thread's end.
class DatabaseCalls {
 public:
  enum class WhenStopping { skip, run };

  // Runs `call` (with `handle`) where Stop can cancel it: its result, or
  // nothing when stopping, unless it is to run all the same (a call that
  // ends something) and the stop cancelled none (what held that one up
  // would hold this one up as well).
  template <typename Call>
  std::optional<int> OnHandle(long handle, Call&& call, WhenStopping whenStopping = WhenStopping::skip) {
    {
      const std::lock_guard lock(mutex_);
      if (stop_ && (whenStopping == WhenStopping::skip || cancelled_)) return std::nullopt;
      calling_ = handle;
    }
    const int result = call(handle);
    const std::lock_guard lock(mutex_);
    calling_ = 0;
    return result;
  }
  // Cancels the call in hand, on a thread of its own (to cancel,
  // PostgreSQL's driver connects to the server, which must not hold a stop
  // up); no call starts from then on.
  void Stop();
  bool Stopping() const;
  // The thread's last step.
  void End();
  // Whether the thread has ended, waiting at most `limit`.
  bool WaitEnded(std::chrono::milliseconds limit);
  // Waits until the thread has ended or Stop.
  void WaitEndedOrStopped();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool ended_ = false;
  long calling_ = 0;  // the handle of the call in hand, 0 for none
  bool cancelled_ = false;  // Stop cancelled a call
};

class DatabaseThread {
 public:
  // How long the destructor waits for the thread: a part of the second that
  // the service host gives the whole proxy to stop.
  static constexpr std::chrono::milliseconds kStopWait{250};

  // Runs `run`, then ends `calls`; `run` holds what `calls` belongs to.
  // `stop` asks the work to stop (at least calls.Stop()); `leftLine` is
  // logged when the thread is left.
  DatabaseThread(DatabaseCalls& calls, std::function<void()> run, std::function<void()> stop,
                 std::wstring leftLine);
  // Stops the work and waits for the thread, at most kStopWait.
  ~DatabaseThread();
  DatabaseThread(const DatabaseThread&) = delete;
  DatabaseThread& operator=(const DatabaseThread&) = delete;

 private:
  DatabaseCalls& calls_;
  const std::function<void()> stop_;
  const std::wstring leftLine_;
  std::thread thread_;
};
