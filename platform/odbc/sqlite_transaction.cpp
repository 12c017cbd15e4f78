#include "platform/odbc/sqlite_transaction.h"

#include <sqlext.h>

namespace tolmira::odbc::detail {

bool sqlite_in_transaction(sqlite3* database) { return sqlite3_get_autocommit(database) == 0; }

SQLRETURN roll_back_ended_transaction(sqlite3* database, SQLHDBC connection) {
  // The driver only rolls back a transaction that it believes in, and it
  // forgets one only when its ROLLBACK succeeds: it is given an empty one
  // to roll back.
  sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
  // A driver that believed in none left it open.
  if (sqlite_in_transaction(database)) sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

}  // namespace tolmira::odbc::detail
