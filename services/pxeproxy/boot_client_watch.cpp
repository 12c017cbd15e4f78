#include "services/pxeproxy/boot_client_watch.h"

#include <random>
#include <utility>
#include <vector>

#include "platform/net/local_address.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"
#include "services/pxeproxy/proxy_database.h"

namespace {

enum WatchStart : int { kWatching = 1, kWatchFailed = 0, kNoNotes = -1 };

}  // namespace

BootClientWatch::BootClientWatch(ProxyDatabase& database, std::wstring watcher)
    : database_(database), watcher_(std::move(watcher)), thread_(&BootClientWatch::Run, this) {}

BootClientWatch::~BootClientWatch() {
  Stop();
  thread_.join();
}

void BootClientWatch::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  lookWanted_.notify_all();
  lookDone_.notify_all();
}

bool BootClientWatch::WaitFirstReading(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  lookDone_.wait_for(lock, limit, [this] { return firstReadingEnded_ || stop_; });
  return usable_;
}

bool BootClientWatch::AwaitLookAfter(Clock::time_point arrival, Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!usable_) return false;
  if (CoversLocked(arrival)) return true;
  if (arrival > wantedAfter_) {
    wantedAfter_ = arrival;
    lookWanted_.notify_one();
  }
  lookDone_.wait_until(lock, deadline, [&] { return stop_ || CoversLocked(arrival) || !usable_; });
  return CoversLocked(arrival);
}

bool BootClientWatch::HoldsChangesBefore(Clock::time_point arrival) {
  const std::lock_guard lock(mutex_);
  return CoversLocked(arrival);
}

void BootClientWatch::SetUsable(bool usable) {
  {
    const std::lock_guard lock(mutex_);
    usable_ = usable;
    firstReadingEnded_ = true;
  }
  lookDone_.notify_all();
}

bool BootClientWatch::SleepUntil(Clock::time_point until) {
  std::unique_lock lock(mutex_);
  lookWanted_.wait_until(lock, until, [this] { return stop_; });
  return !stop_;
}

void BootClientWatch::Run() {
  bool watching = false;
  Clock::time_point retryAt = Clock::now();
  Clock::time_point aliveAt;
  Clock::time_point lastLook;
  while (SleepUntil(watching ? Clock::time_point{} : retryAt)) {
    if (!watching) {
      const int started = StartWatching();
      watching = started == kWatching;
      SetUsable(watching);
      const Clock::time_point now = Clock::now();
      retryAt = now + (started == kNoNotes ? kNoNotesRetry : kFailureRetry);
      aliveAt = now + kAliveEvery;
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
      if (!SleepUntil(lastLook + kLookPeriod)) break;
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
      aliveAt = Clock::now() + kAliveEvery;
    }
    if (!watching) {
      // The table may have missed changes: decided on the database until the
      // watch is in place again.
      SetUsable(false);
      handle_.Close();
      retryAt = Clock::now() + kFailureRetry;
    }
  }
  if (watching) StopWatching();
  SetUsable(false);
}

int BootClientWatch::StartWatching() {
  if (!database_.Connect(handle_)) {
    if (!failureLogged_) {
      LogMessage(LogLevel::warning, L"Unable to open the database to keep the clients' boot state: %s",
                 DB_GetLastError());
    }
    failureLogged_ = true;
    return kWatchFailed;
  }
  std::vector<tag_BOOTCLIENT> clients;
  Clock::time_point readingBegan;
  int watched = 0;
  {
    const auto calls = database_.VoskCallsBeside();
    watched = DB_WatchBootClients(handle_.get(), watcher_.c_str());
    if (watched == kWatching) {
      readingBegan = Clock::now();
      if (DB_GetBootClients(handle_.get(), clients) < 0) watched = kWatchFailed;
    }
    if (watched != kWatching && !failureLogged_) {
      LogMessage(LogLevel::warning,
                 L"The clients' boot state is not kept in memory, so each boot is looked up in the "
                 L"database: %s",
                 DB_GetLastError());
    }
  }
  if (watched != kWatching) {
    failureLogged_ = true;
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

bool BootClientWatch::Look() {
  changed_.clear();
  bool everyClient = false;
  {
    const auto calls = database_.VoskCallsBeside();
    if (DB_TakeBootClientChanges(handle_.get(), watcher_.c_str(), changed_, everyClient) < 0) {
      LogMessage(LogLevel::warning, L"Unable to read the changes of the clients' boot state: %s", DB_GetLastError());
      return false;
    }
  }
  if (everyClient) {
    clients_.Replace(changed_);
  } else if (!changed_.empty()) {
    clients_.Apply(changed_);
  }
  return true;
}

int BootClientWatch::WatchAgain() {
  handle_.Close();
  return StartWatching();
}

bool BootClientWatch::StillWatching() {
  const auto calls = database_.VoskCallsBeside();
  const int alive = DB_KeepWatchingBootClients(handle_.get(), watcher_.c_str());
  if (alive == 1) return true;
  LogMessage(LogLevel::warning, L"The watch of the clients' boot state ended: %s",
             alive == 0 ? L"the database dropped it" : DB_GetLastError());
  return false;
}

void BootClientWatch::StopWatching() {
  const auto calls = database_.VoskCallsBeside();
  DB_StopWatchingBootClients(handle_.get(), watcher_.c_str());
  handle_.Close();
}

std::wstring NewWatcherName() {
  std::random_device random;
  const unsigned high = random();
  const unsigned low = random();
  return tolmira::text::format(L"%s/%08X%08X",
                               tolmira::text::widen(tolmira::net::local_host_name().value_or("localhost")), high, low);
}
