#pragma once
// Internal: the ODBC handles and bookkeeping behind a Connection, shared with
// Statement. Not part of the layer's interface.
#include <mutex>
#include <optional>
#include <vector>

#include "platform/odbc/connect/sqlite_engine.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_api.h"
#include "platform/odbc/statement/kept_statements.h"

namespace tolmira::odbc {

struct Connection::State {
  detail::Handle environment;
  detail::Handle connection;
  std::optional<Dialect> dialect;
  // The database's key folding, once asked (Connection::key_folding).
  std::optional<KeyFolding> key_folding;
  detail::TextApi text_api = detail::TextApi::utf16;
  // SQLite's own connection under the driver; null on PostgreSQL.
  sqlite3* sqlite = nullptr;
  bool in_transaction = false;
  // SQLite ended the open transaction by itself as a statement of it failed
  // (sqlite_transaction.h): until the transaction is ended, its statements
  // fail, and its commit rolls it back and throws.
  bool transaction_rolled_back = false;
  // Live statements, whose handles are freed before the connection goes.
  std::vector<Statement*> statements;
  // Statements kept prepared for their next run; freed on disconnect.
  KeptStatements kept;
  // The statement being executed, which cancel() may cancel from another
  // thread; null between executions.
  mutable std::mutex running_mutex;
  mutable SQLHSTMT running = SQL_NULL_HSTMT;
  // What cancel() ends on SQLite: the statement's wait for another
  // connection's lock and its run.
  mutable detail::SqliteCancellation sqlite_cancellation;

  bool is_open() const { return static_cast<bool>(connection); }
  void require_open() const;
  SQLHDBC dbc() const { return connection.get(); }
  // The driver knows that the server has gone.
  bool connection_dead() const;

  // The error of the handle's diagnostics. A failure after which the driver
  // calls the connection dead is reported as SQLSTATE 08S01, whatever the
  // driver's own state (psqlodbc first says 57P01 when the server ends the
  // session).
  Error error(SQLSMALLINT handle_type, SQLHANDLE handle) const;
  // Throws that error unless rc is a success or SQL_NO_DATA.
  void check(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle) const;
  // The error of a statement whose execution failed with rc. When the
  // failure ended the open transaction on SQLite, the transaction is marked
  // rolled back and a last record of the error says so.
  Error execution_error(SQLRETURN rc, SQLHSTMT statement);
  // Rolls the open transaction back and ends it, also one that SQLite has
  // ended by itself; the driver's return code.
  SQLRETURN roll_back_transaction();
  // Throws when the open transaction was rolled back by SQLite.
  void require_transaction_not_rolled_back() const;
};

namespace detail {

// Marks the statement as the one its connection executes, for cancel(),
// while it lives.
class RunningStatement {
 public:
  RunningStatement(const Connection::State& connection, SQLHSTMT statement) : connection_(connection) {
    const std::lock_guard lock(connection_.running_mutex);
    connection_.running = statement;
    connection_.sqlite_cancellation.start_statement();
  }
  ~RunningStatement() {
    const std::lock_guard lock(connection_.running_mutex);
    connection_.running = SQL_NULL_HSTMT;
    connection_.sqlite_cancellation.end_statement();
  }
  RunningStatement(const RunningStatement&) = delete;
  RunningStatement& operator=(const RunningStatement&) = delete;

 private:
  const Connection::State& connection_;
};

}  // namespace detail
}  // namespace tolmira::odbc
