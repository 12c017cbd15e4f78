#include "platform/odbc/connect/sqlite_engine.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace tolmira::odbc::detail {
namespace {

thread_local OpenedOnThisThread* watching = nullptr;

}  // namespace

// SQLite calls it for each connection opened in the process, on the thread
// that opens it.
int remember_opened(sqlite3* database, char** /*error*/, const sqlite3_api_routines* /*api*/) {
  if (watching != nullptr) watching->database_ = database;
  return SQLITE_OK;
}

void configure_sqlite_engine() {
  static std::once_flag once;
  // The driver loads the same library (one per process, by its name), so
  // the settings are the driver's. The statistics are refused once SQLite
  // has started: then they stay on, which costs speed only.
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&remember_opened));
  });
}

OpenedOnThisThread::OpenedOnThisThread() : outer_(watching) { watching = this; }

OpenedOnThisThread::~OpenedOnThisThread() { watching = outer_; }

void SqliteCancellation::attach(sqlite3* database, std::chrono::milliseconds timeout) {
  timeout_ = timeout;
  sqlite3_busy_handler(database, &SqliteCancellation::wait, this);
  sqlite3_progress_handler(database, kProgressSteps, &SqliteCancellation::progress, this);
}

int SqliteCancellation::wait(void* self, int count) {
  auto& cancellation = *static_cast<SqliteCancellation*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) cancellation.began_ = now;
  const auto left = cancellation.timeout_ - (now - cancellation.began_);
  if (cancellation.interrupted() || left <= decltype(left)::zero()) return 0;
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kStep));
  return 1;
}

int SqliteCancellation::progress(void* self) { return static_cast<SqliteCancellation*>(self)->interrupted() ? 1 : 0; }

}  // namespace tolmira::odbc::detail
