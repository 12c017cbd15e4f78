/*
 * Wraps one ODBC connection and turns its exceptions into the 1-or-0 results and error text that
 * callers read. Every operation except Connect and Disconnect first passes RequireConnection,
 * which needs both the connected flag and an open connection. It then runs inside Guarded, where
 * any std::exception becomes the error text.
 */
#include "services/dbif/database/NTDatabase.h"

#include <exception>

#include "services/dbif/operations/VoskErrorText.h"

namespace {
constexpr const wchar_t* kInvalidDatabaseHandle = L"Invalid database handle";
}  // namespace

CNTDatabase::CNTDatabase() : m_connection(std::make_unique<tolmira::odbc::Connection>()) {}

CNTDatabase::~CNTDatabase() { Disconnect(); }

template <typename Action>
int CNTDatabase::Guarded(Action&& action) {
  try {
    action();
    return 1;
  } catch (const std::exception& error) {
    m_errorText = ExceptionText(error);
    return 0;
  }
}

bool CNTDatabase::RequireConnection() {
  if (m_bConnected && m_connection->is_open()) return true;
  m_errorText = kInvalidDatabaseHandle;
  return false;
}

int CNTDatabase::Connect(std::wstring_view connectionString) {
  // The flag is cleared before connecting, so a failed reconnect leaves the object reporting no
  // connection.
  m_bConnected = false;
  const int result = Guarded([&] { m_connection->connect(connectionString); });
  m_bConnected = result == 1;
  return result;
}

int CNTDatabase::Disconnect() {
  m_connection->disconnect();
  m_bConnected = false;
  return 1;
}

bool CNTDatabase::IsConnected() const { return m_bConnected && m_connection->is_open(); }

int CNTDatabase::ExecSQL(const CNTStatement& statement) {
  if (!RequireConnection()) return 0;
  return Guarded([&] { m_connection->execute(statement.Text(), statement.Values()); });
}

int CNTDatabase::BeginTrans() {
  if (!RequireConnection()) return 0;
  // An open transaction is joined, not nested: a second BeginTrans returns 1, and a single
  // CommitTrans ends both.
  if (m_connection->in_transaction()) return 1;
  return Guarded([&] { m_connection->begin(); });
}

int CNTDatabase::CommitTrans() {
  if (!RequireConnection()) return 0;
  // Without a transaction there is nothing to commit, so the call succeeds without touching the
  // connection.
  if (!m_connection->in_transaction()) return 1;
  return Guarded([&] { m_connection->commit(); });
}

int CNTDatabase::Rollback() {
  if (!RequireConnection()) return 0;
  return Guarded([&] { m_connection->rollback(); });
}

bool CNTDatabase::InTransaction() const { return IsConnected() && m_connection->in_transaction(); }

void CNTDatabase::SetErrorText(std::wstring_view text) { m_errorText = LimitErrorText(text); }

tolmira::odbc::Connection* CNTDatabase::GetConnection() { return IsConnected() ? m_connection.get() : nullptr; }
