/*
 * Forwards queries and transactions to an odbc::Connection and keeps a list of raw pointers to the
 * recordsets built on it. Recordsets add themselves when constructed and remove themselves when
 * destroyed or detached. Close detaches every one before it disconnects, and every statement goes
 * through GetConnection, which throws once the connection is closed.
 */
#include "dbserver/recordset/DbConnection.h"

#include <algorithm>

#include "dbserver/recordset/Recordset.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

DbConnection::DbConnection() = default;

DbConnection::~DbConnection() { Close(); }

void DbConnection::OpenEx(std::wstring_view connectString, const odbc::ConnectOptions& options) {
  // Closing first detaches recordsets built on an earlier connection, so none of them can read
  // through the new one.
  Close();
  connection_.connect(connectString, options);
}

void DbConnection::Close() noexcept {
  // A recordset leaves the list when it is detached.
  while (!recordsets_.empty()) recordsets_.back()->DetachFromConnection();
  connection_.disconnect();
}

bool DbConnection::IsOpen() const { return connection_.is_open(); }

odbc::Connection& DbConnection::GetConnection() {
  if (!connection_.is_open()) throw odbc::Error(odbc::sqlstate::kNoConnection, L"The database connection is closed");
  return connection_;
}

odbc::Engine DbConnection::GetEngine() const { return connection_.engine(); }

std::int64_t DbConnection::ExecuteSQL(std::wstring_view sql, const std::vector<odbc::Value>& parameters) {
  return GetConnection().execute(sql, parameters);
}

bool DbConnection::CanTransact() const { return IsOpen(); }

void DbConnection::BeginTrans() { GetConnection().begin(); }

void DbConnection::CommitTrans() { GetConnection().commit(); }

void DbConnection::Rollback() { GetConnection().rollback(); }

void DbConnection::Attach(Recordset* recordset) { recordsets_.push_back(recordset); }

void DbConnection::Detach(Recordset* recordset) noexcept {
  // Removes every copy of the pointer, so detaching twice does no harm.
  recordsets_.erase(std::remove(recordsets_.begin(), recordsets_.end(), recordset), recordsets_.end());
}
