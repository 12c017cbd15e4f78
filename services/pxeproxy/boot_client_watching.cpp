/*
 * Runs the watch on its own thread (Run) and answers the request threads; both sides share stop_,
 * usable_, firstReadingEnded_, wantedAfter_ and coveredBefore_ under mutex_. A request raises
 * wantedAfter_ and wakes Run through lookWanted_. Run takes a look at the notes, moves
 * coveredBefore_ to the look's start and wakes the requests through lookDone_. A failed look or
 * alive check starts the watch over; a failed start makes the table unusable until a retry.
 */
#include "services/pxeproxy/boot_client_watching.h"

#include <utility>

#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"
#include "services/pxeproxy/boot_client_watch.h"
#include "services/pxeproxy/proxy_database.h"

namespace {

enum WatchStart : int { kWatching = 1, kWatchFailed = 0, kNoNotes = -1 };

}  // namespace

BootClientWatching::BootClientWatching(ProxyDatabase& database, std::wstring watcher)
    : voskCalls_(database.VoskCallGate()), watcher_(std::move(watcher)), database_(&database) {}

void BootClientWatching::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    // Clearing database_ under the lock keeps any later ConnectionRecord from touching the
    // database once a stop has begun.
    database_ = nullptr;
  }
  lookWanted_.notify_all();
  lookDone_.notify_all();
  calls_.Stop();
}

bool BootClientWatching::Stopping() {
  const std::lock_guard lock(mutex_);
  return stop_;
}

bool BootClientWatching::WaitFirstReading(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  lookDone_.wait_for(lock, limit, [this] { return firstReadingEnded_ || stop_; });
  return usable_;
}

bool BootClientWatching::AwaitLookAfter(Clock::time_point arrival, Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!usable_) return false;
  if (CoversLocked(arrival)) return true;
  // wantedAfter_ only rises, so it stands for the latest arrival waiting, and a look that begins
  // after it covers every earlier one too. Only the Run thread waits on lookWanted_, so one wake
  // suffices.
  if (arrival > wantedAfter_) {
    wantedAfter_ = arrival;
    lookWanted_.notify_one();
  }
  lookDone_.wait_until(lock, deadline, [&] { return stop_ || CoversLocked(arrival) || !usable_; });
  // Checked again after the wait: a deadline, a stop or the table becoming unusable all end the
  // wait with false, unless a look covered the arrival meanwhile.
  return CoversLocked(arrival);
}

bool BootClientWatching::HoldsChangesBefore(Clock::time_point arrival) {
  const std::lock_guard lock(mutex_);
  return CoversLocked(arrival);
}

void BootClientWatching::SetUsable(bool usable) {
  {
    const std::lock_guard lock(mutex_);
    usable_ = usable;
    firstReadingEnded_ = true;
  }
  lookDone_.notify_all();
}

bool BootClientWatching::SleepUntil(Clock::time_point until) {
  std::unique_lock lock(mutex_);
  lookWanted_.wait_until(lock, until, [this] { return stop_; });
  return !stop_;
}

std::optional<tag_DBINFO> BootClientWatching::ConnectionRecord() {
  const std::lock_guard lock(mutex_);
  tag_DBINFO info{};
  if (database_ == nullptr || !database_->ReadDbIni(info, false)) return std::nullopt;
  return info;
}

template <typename Call>
std::optional<int> BootClientWatching::OnHandle(Call&& call, WhenStopping whenStopping) {
  return calls_.OnHandle(
      handle_.get(),
      [&](long handle) {
        const auto calls = voskCalls_->Together();
        return call(handle);
      },
      whenStopping);
}

void BootClientWatching::Run() {
  bool watching = false;
  Clock::time_point retryAt = Clock::now();
  Clock::time_point aliveAt;
  Clock::time_point lastLook;
  // While watching, the default time point is already past, so SleepUntil returns at once unless
  // stopping; otherwise the loop sleeps until retryAt.
  while (SleepUntil(watching ? Clock::time_point{} : retryAt)) {
    if (!watching) {
      const int started = StartWatching();
      watching = started == kWatching;
      SetUsable(watching);
      const Clock::time_point now = Clock::now();
      // For example, a database that keeps no notes is tried again after 60 seconds, and any other
      // failure after 5.
      retryAt = now + (started == kNoNotes ? BootClientWatch::kNoNotesRetry : BootClientWatch::kFailureRetry);
      aliveAt = now + BootClientWatch::kAliveEvery;
      continue;
    }
    bool wanted = false;
    {
      std::unique_lock lock(mutex_);
      lookWanted_.wait_until(lock, aliveAt, [this] { return stop_ || wantedAfter_ > coveredBefore_; });
      if (stop_) break;
      wanted = wantedAfter_ > coveredBefore_;
    }
    if (wanted) {
      // Looks begin at least kLookPeriod apart: with the last look at t and a request at t+3 ms,
      // the next look begins at t+10 ms. lastLook starts at the epoch, so the first look does not
      // wait.
      if (!SleepUntil(lastLook + BootClientWatch::kLookPeriod)) break;
      // Taken before Look, so coveredBefore_ becomes the look's start rather than its end.
      lastLook = Clock::now();
      if (Look()) {
        const std::lock_guard lock(mutex_);
        coveredBefore_ = lastLook;
      } else {
        // A new reading of every client covers the look's requests as well.
        watching = WatchAgain() == kWatching;
      }
      if (watching) lookDone_.notify_all();
    }
    if (watching && Clock::now() >= aliveAt) {
      watching = StillWatching() || WatchAgain() == kWatching;
      aliveAt = Clock::now() + BootClientWatch::kAliveEvery;
    }
    if (!watching) {
      // The table may have missed changes: decided on the database until the
      // watch is in place again.
      SetUsable(false);
      handle_.Close();
      retryAt = Clock::now() + BootClientWatch::kFailureRetry;
    }
  }
  if (watching) StopWatching();
  handle_.Close();
  SetUsable(false);
}

int BootClientWatching::StartWatching() {
  // None when stopping, or when db.ini cannot be used (ReadDbIni logs why).
  std::optional<tag_DBINFO> record = ConnectionRecord();
  if (!record) return kWatchFailed;
  if (!handle_.Open(*record)) {
    if (!failureLogged_) {
      LogMessage(LogLevel::warning, L"Unable to open the database to keep the clients' boot state: %s",
                 DB_GetLastError());
    }
    failureLogged_ = true;
    return kWatchFailed;
  }
  std::vector<tag_BOOTCLIENT> clients;
  Clock::time_point readingBegan;
  const int watched =
      OnHandle([&](long handle) {
        earlier_.clear();
        int result = DB_WatchBootClients(handle, watcher_.c_str(), earlier_);
        if (result == kWatching) {
          // Taken once the watch is in place and before every client is read, so a change
          // committed before it is either in this reading or noted by the watch; it becomes
          // coveredBefore_.
          readingBegan = Clock::now();
          if (DB_GetBootClients(handle, clients) < 0) {
            result = kWatchFailed;
            // A watch whose first reading failed is ended at once rather than left open.
            DB_StopWatchingBootClients(handle, watcher_.c_str());
          }
        }
        if (result != kWatching && !failureLogged_ && !Stopping()) {
          LogMessage(LogLevel::warning,
                     L"The clients' boot state is not kept in memory, so each boot is looked up in the "
                     L"database: %s",
                     DB_GetLastError());
          failureLogged_ = true;
        }
        return result;
      }).value_or(kWatchFailed);
  if (watched != kWatching) {
    handle_.Close();
    return watched;
  }
  clients_.Replace(clients);
  {
    const std::lock_guard lock(mutex_);
    coveredBefore_ = readingBegan;
  }
  failureLogged_ = false;
  LogMessage(LogLevel::status, L"The boot state of %u clients is kept in memory; the database notes its changes for %s",
             static_cast<unsigned>(clients_.size()), watcher_);
  return kWatching;
}

bool BootClientWatching::Look() {
  changed_.clear();
  bool everyClient = false;
  const std::optional<int> taken = OnHandle([&](long handle) {
    const int count = DB_TakeBootClientChanges(handle, watcher_.c_str(), earlier_, changed_, everyClient);
    if (count < 0 && !Stopping()) {
      LogMessage(LogLevel::warning, L"Unable to read the changes of the clients' boot state: %s", DB_GetLastError());
    }
    return count;
  });
  if (taken.value_or(-1) < 0) return false;
  // everyClient replaces the whole table with what was read; otherwise only the changed clients
  // are applied, and an empty set leaves the table as it is.
  if (everyClient) {
    clients_.Replace(changed_);
  } else if (!changed_.empty()) {
    clients_.Apply(changed_);
  }
  return true;
}

int BootClientWatching::WatchAgain() {
  handle_.Close();
  return StartWatching();
}

bool BootClientWatching::StillWatching() {
  const std::optional<int> alive = OnHandle([&](long handle) {
    const int result = DB_KeepWatchingBootClients(handle, watcher_.c_str());
    if (result != 1 && !Stopping()) {
      LogMessage(LogLevel::warning, L"The watch of the clients' boot state ended: %s",
                 result == 0 ? L"the database dropped it" : DB_GetLastError());
    }
    return result;
  });
  // Only a result of 1 keeps the watch; 0 means the database dropped it, and any other result, or
  // no value, counts as an error.
  return alive == 1;
}

void BootClientWatching::StopWatching() {
  OnHandle([&](long handle) { return DB_StopWatchingBootClients(handle, watcher_.c_str()); }, WhenStopping::run);
}
