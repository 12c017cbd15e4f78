#pragma once
// The settings of the SQLite library that the SQLite driver runs on, made
// before the process's first SQLite connection, and what a cancel of a
// SQLite connection ends.
#include <sqlite3.h>

#include <atomic>
#include <chrono>

namespace tolmira::odbc::detail {

// SQLite's memory statistics off: SQLite counts each allocation of the
// process under one mutex for them, which nothing here reads, and the
// threads of a server that each work on a connection of their own (the PXE
// proxy's request threads) queue on that mutex. Once per process; it takes
// effect only before SQLite's first use there, and does nothing after.
// Also lets OpenedOnThisThread see the connections the driver opens.
void configure_sqlite_engine();

// While it lives, the SQLite connection that the driver opens on this thread
// (the driver keeps it to itself): its connect runs meanwhile.
class OpenedOnThisThread {
 public:
  OpenedOnThisThread();
  ~OpenedOnThisThread();
  OpenedOnThisThread(const OpenedOnThisThread&) = delete;
  OpenedOnThisThread& operator=(const OpenedOnThisThread&) = delete;

  // The last one opened, or null.
  sqlite3* database() const { return database_; }

 private:
  friend int remember_opened(sqlite3* database, char** error, const sqlite3_api_routines* api);
  sqlite3* database_ = nullptr;
  OpenedOnThisThread* outer_;
};

// What a cancel() of a SQLite connection ends while a statement executes:
// its wait for another connection's lock (in short steps, at most the
// timeout from the start of each wait) and its run (SQLite asks a progress
// handler every kProgressSteps steps of its virtual machine, which
// interrupts it). Either way the statement fails. A cancel holds until the
// statement ends; the next one starts uncancelled. sqliteodbc's own wait
// ends only at its timeout, whatever cancels it.
class SqliteCancellation {
 public:
  static constexpr std::chrono::milliseconds kStep{10};
  static constexpr int kProgressSteps = 1000;

  // Watches `database` (its waits in place of the driver's).
  void attach(sqlite3* database, std::chrono::milliseconds timeout);
  // A statement starts executing, uncancelled, and ends.
  void start_statement() {
    cancelled_ = false;
    executing_ = true;
  }
  void end_statement() { executing_ = false; }
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

 private:
  static int wait(void* self, int count);
  static int progress(void* self);
  // Whether the statement that executes now is cancelled.
  bool interrupted() const { return executing_ && cancelled_; }

  std::chrono::milliseconds timeout_{0};
  std::chrono::steady_clock::time_point began_{};
  std::atomic<bool> executing_{false};
  std::atomic<bool> cancelled_{false};
};

}  // namespace tolmira::odbc::detail
