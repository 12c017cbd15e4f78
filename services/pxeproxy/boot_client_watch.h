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
// look that fails (the server restarted, the database dropped the watch as
// silent) opens a new handle and watches again at once, so that the
// requests waiting for it are still served from the table. A transaction
// that was running when the watch began may have noted nothing of its
// changes (its snapshot older than the watch): the first look after it has
// ended reads every client again.
//
// Each watch is its own watcher: two proxies on machines of the same name
// (containers, cloned machines) must not take each other's notes.
//
// A stop never waits long for a database call: the call running then is
// cancelled, and a thread that has not ended its watch within
// DatabaseThread::kStopWait is left to end by itself (database_thread.h).
#include <chrono>
#include <memory>
#include <string>

#include "services/dbif/Vosk.h"
#include "services/pxeproxy/boot_clients.h"
#include "services/pxeproxy/database_thread.h"

class BootClientWatching;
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
  static constexpr std::chrono::seconds kAliveEvery{kBootWatcherAliveSeconds};
  // How long after a failure the watch is tried again; on a database that
  // keeps no notes, kNoNotesRetry (so that one upgraded meanwhile is used).
  static constexpr std::chrono::seconds kFailureRetry{5};
  static constexpr std::chrono::seconds kNoNotesRetry{60};

  // Starts the thread, which watches as `watcher` (NewWatcherName) on the
  // database db.ini names. `database` must outlive the destructor's start.
  BootClientWatch(ProxyDatabase& database, std::wstring watcher);
  // Stops the thread and ends the watch (see above).
  ~BootClientWatch();
  BootClientWatch(const BootClientWatch&) = delete;
  BootClientWatch& operator=(const BootClientWatch&) = delete;

  // Waits, at most `limit` and until Stop, until the first attempt to read
  // every client has ended; whether the table can be used.
  bool WaitFirstReading(std::chrono::milliseconds limit);
  // Asks the thread to stop, cancelling its database call in hand; every
  // wait returns at once.
  void Stop();

  // Whether the table holds every change committed before `arrival`: waits,
  // at most until `deadline`, for a look at the notes that began at or after
  // it. False when the table cannot be used or the deadline passed first.
  bool AwaitLookAfter(Clock::time_point arrival, Clock::time_point deadline);
  // The same without waiting: whether such a look has been taken in.
  bool HoldsChangesBefore(Clock::time_point arrival);

  const BootClients& clients() const;
  const std::wstring& watcher() const;

 private:
  std::shared_ptr<BootClientWatching> watching_;  // shared with the thread
  DatabaseThread thread_;
};

// A watcher name of this proxy's own: the host name, which tells the
// database's administrator whose it is, and a random number.
std::wstring NewWatcherName();
