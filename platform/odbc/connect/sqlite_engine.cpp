#include "platform/odbc/connect/sqlite_engine.h"

#include <sqlite3.h>

#include <mutex>

namespace tolmira::odbc::detail {

void configure_sqlite_engine() {
  static std::once_flag once;
  // The driver loads the same library (one per process, by its name), so
  // the setting is the driver's. Refused once SQLite has started: then the
  // statistics stay on, which costs speed only.
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace tolmira::odbc::detail
