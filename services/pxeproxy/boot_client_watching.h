#pragma once
// The work of a BootClientWatch's thread (boot_client_watch.h): the watch,
// its looks at the notes, its keep-alive and its end, on a database handle
// of its own; and the table and the waits it shares with the request
// threads and with its owner. The thread and the owner each hold it, so
// that a thread the owner no longer waits for touches nothing freed; the
// ProxyDatabase is used only until Stop.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/dbif/VoskRecords.h"
#include "services/pxeproxy/boot_clients.h"
#include "services/pxeproxy/call_gate.h"
#include "services/pxeproxy/database_thread.h"
#include "services/pxeproxy/lookup_connection.h"

class ProxyDatabase;

class BootClientWatching {
 public:
  using Clock = std::chrono::steady_clock;

  BootClientWatching(ProxyDatabase& database, std::wstring watcher);
  BootClientWatching(const BootClientWatching&) = delete;
  BootClientWatching& operator=(const BootClientWatching&) = delete;

  // The thread's work, until Stop: watches, looks, keeps the watch alive,
  // and ends it.
  void Run();

  // From the owner and the request threads (see BootClientWatch).
  bool WaitFirstReading(std::chrono::milliseconds limit);
  // Also cancels the database call in hand (DatabaseCalls::Stop).
  void Stop();
  // The thread's calls, which end with Run.
  DatabaseCalls& calls() { return calls_; }
  bool AwaitLookAfter(Clock::time_point arrival, Clock::time_point deadline);
  bool HoldsChangesBefore(Clock::time_point arrival);
  const BootClients& clients() const { return clients_; }
  const std::wstring& watcher() const { return watcher_; }

 private:
  // Whether the table is usable and holds every change committed before
  // `arrival`; with mutex_ held.
  bool CoversLocked(Clock::time_point arrival) const { return usable_ && coveredBefore_ >= arrival; }
  bool Stopping();
  // The connection record of db.ini, until Stop.
  std::optional<tag_DBINFO> ConnectionRecord();
  // Runs `call` on the watch's handle, beside the lookups' Vosk calls, where
  // Stop can cancel it: its result, or nothing when the watch is stopping
  // (a call that ends the watch runs all the same).
  using WhenStopping = DatabaseCalls::WhenStopping;
  template <typename Call>
  std::optional<int> OnHandle(Call&& call, WhenStopping whenStopping = WhenStopping::skip);
  // Watches and reads every client: 1; 0 on failure, -1 when the database
  // keeps no notes (logged once until it succeeds).
  int StartWatching();
  // Takes the notes in; false (logged) on failure.
  bool Look();
  // Watches again on a new handle after a failure: 1, 0 or -1 as
  // StartWatching.
  int WatchAgain();
  // Tells the database the watch is alive; false when it must start again.
  bool StillWatching();
  void StopWatching();
  void SetUsable(bool usable);
  // Waits until `until` or the stop; false on the stop.
  bool SleepUntil(Clock::time_point until);

  const std::shared_ptr<CallGate> voskCalls_;  // the lookups' (ProxyDatabase::VoskCallGate)
  const std::wstring watcher_;
  BootClients clients_;
  // The thread's own.
  LookupConnection handle_;
  std::vector<tag_BOOTCLIENT> changed_;  // kept for its capacity
  std::vector<std::wstring> earlier_;    // transactions that ran when the watch began
  bool failureLogged_ = false;

  std::mutex mutex_;
  std::condition_variable lookWanted_;  // to the thread
  std::condition_variable lookDone_;    // to the waiting requests and the owner
  ProxyDatabase* database_;             // until Stop
  bool stop_ = false;
  DatabaseCalls calls_;
  bool firstReadingEnded_ = false;
  bool usable_ = false;
  Clock::time_point wantedAfter_{};    // the latest arrival a request waits to see covered
  Clock::time_point coveredBefore_{};  // the start of the last look taken in
};
