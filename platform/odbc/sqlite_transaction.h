#pragma once
// Internal: a SQLite connection's transaction as SQLite itself sees it, and
// the driver brought back in step with it. Not part of the layer's
// interface.
//
// sqliteodbc begins a transaction at the first statement after autocommit
// went off, and believes in it until its own COMMIT or ROLLBACK succeeds.
// SQLite ends a transaction by itself when a statement of it is interrupted
// (a cancel), fails with INSERT OR ROLLBACK, or meets a full disk, an I/O
// error or a lack of memory, and when a COMMIT fails. The driver would go on
// believing in that transaction: it would begin no other, so that each later
// statement stored itself at once, and fail each COMMIT and ROLLBACK.
#include <sql.h>
#include <sqlite3.h>

namespace tolmira::odbc::detail {

// Whether SQLite has a transaction open on the connection.
bool sqlite_in_transaction(sqlite3* database);

// Ends the driver's transaction on a connection on which SQLite has none
// open: the driver forgets it, so that the next statement without
// autocommit begins a new one. The driver's rollback's return code.
SQLRETURN roll_back_ended_transaction(sqlite3* database, SQLHDBC connection);

}  // namespace tolmira::odbc::detail
