#pragma once
// Keeps a BootClients table current, on a thread and a database handle of
// its own: at start it watches the database's changes (DB_WatchBootClients)
// and reads every client, then it reads the notes of the clients changed
// since (DB_TakeBootClientChanges) whenever a request waits for them.
//
// A request may be decided on the table once a look at the notes that began
// after the request arrived has been taken in: every change committed
// before the request arrived is then in the table. One look serves every
// request that arrived before it began, and looks begin at most one per
// kLookPeriod, so the database sees a bounded number of looks a second
// however many requests come. While the table cannot be used (before the
// first reading, on a database that keeps no notes, after a failure, until
// the watch is in place again) the requests are decided on the database. A
// look that fails (the server restarted, say) opens a new handle and watches
// again at once, so that the requests waiting for it are still served from
// the table.
//
// Each watch is its own watcher: two proxies on machines of the same name
// (containers, cloned machines) must not take each other's notes.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/pxeproxy/boot_clients.h"
#include "services/pxeproxy/lookup_connection.h"

class ProxyDatabase;

class BootClientWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // The shortest time from the start of one look to the start of the next.
  // A request waits up to this long for its look; in exchange the requests
  // of a period share one look, and the request threads, waiting for it
  // meanwhile, take them in as one batch each. What a look costs is mostly
  // the waking of threads, not the statement: at 2,000 requests a second,
  // a look each millisecond cost the proxy a quarter to a third of its CPU.
  static constexpr std::chrono::milliseconds kLookPeriod{10};
  // How often the watch tells the database it is alive.
  static constexpr std::chrono::seconds kAliveEvery{60};
  // How long after a failure the watch is tried again; on a database that
  // keeps no notes, kNoNotesRetry (so that one upgraded meanwhile is used).
  static constexpr std::chrono::seconds kFailureRetry{5};
  static constexpr std::chrono::seconds kNoNotesRetry{60};

  // Starts the thread, which watches as `watcher` (NewWatcherName) on the
  // database db.ini names.
  BootClientWatch(ProxyDatabase& database, std::wstring watcher);
  // Stops the thread and ends the watch.
  ~BootClientWatch();
  BootClientWatch(const BootClientWatch&) = delete;
  BootClientWatch& operator=(const BootClientWatch&) = delete;

  // Waits, at most `limit` and until Stop, until the first attempt to read
  // every client has ended; whether the table can be used.
  bool WaitFirstReading(std::chrono::milliseconds limit);
  // Asks the thread to stop, which it does once its database call in hand
  // has returned; every wait returns at once.
  void Stop();

  // Whether the table holds every change committed before `arrival`: waits,
  // at most until `deadline`, for a look at the notes that began at or after
  // it. False when the table cannot be used or the deadline passed first.
  bool AwaitLookAfter(Clock::time_point arrival, Clock::time_point deadline);
  // The same without waiting: whether such a look has been taken in.
  bool HoldsChangesBefore(Clock::time_point arrival);

  const BootClients& clients() const { return clients_; }
  const std::wstring& watcher() const { return watcher_; }

 private:
  // Whether the table is usable and holds every change committed before
  // `arrival`; with mutex_ held.
  bool CoversLocked(Clock::time_point arrival) const { return usable_ && coveredBefore_ >= arrival; }
  void Run();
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

  ProxyDatabase& database_;
  const std::wstring watcher_;
  BootClients clients_;
  LookupConnection handle_;              // the thread's own
  std::vector<tag_BOOTCLIENT> changed_;  // the thread's own, kept for its capacity

  std::mutex mutex_;
  std::condition_variable lookWanted_;  // to the thread
  std::condition_variable lookDone_;    // to the waiting requests
  bool stop_ = false;
  bool firstReadingEnded_ = false;
  bool usable_ = false;
  Clock::time_point wantedAfter_{};    // the latest arrival a request waits to see covered
  Clock::time_point coveredBefore_{};  // the start of the last look taken in
  bool failureLogged_ = false;         // the thread's own
  std::thread thread_;
};

// A watcher name of this proxy's own: the host name, which tells the
// database's administrator whose it is, and a random number.
std::wstring NewWatcherName();
