#pragma once
// CNTDatabase: one connection of the services' database interface. It
// connects, runs statements that return no rows, and brackets them in
// transactions. A database handle of Vosk names one CNTDatabase; the
// recordsets (CNTRecordset) read through it.
//
// Each failure is reported by the result and by the object's error text (at
// most 1200 characters), which the manager copies into the process-wide
// last error. Used by one thread at a time (but for Cancel).
#include <memory>
#include <string>
#include <string_view>

#include "platform/odbc/connection.h"
#include "services/dbif/database/NTStatement.h"
#include "services/dbif/VoskRecords.h"

class CNTDatabase {
 public:
  CNTDatabase();
  virtual ~CNTDatabase();
  CNTDatabase(const CNTDatabase&) = delete;
  CNTDatabase& operator=(const CNTDatabase&) = delete;

  // Connects with an ODBC connection string, without prompting; 1 or 0. The
  // text of a failure is the driver's diagnostics.
  int Connect(std::wstring_view connectionString);
  // Rolls back an open transaction and disconnects; 1.
  int Disconnect();
  bool IsConnected() const;

  // Runs a statement that returns no rows, with its values bound; 1 or 0.
  // A statement that changes no row succeeds.
  int ExecSQL(const CNTStatement& statement);

  // BeginTrans switches autocommit off (nothing to do while a transaction
  // is open); CommitTrans and Rollback end the transaction and switch it
  // back on (nothing to do without one). 1 or 0; without a connection the
  // text is "Invalid database handle".
  int BeginTrans();
  int CommitTrans();
  int Rollback();
  bool InTransaction() const;

  // The kind of database, set by DB_OpenDatabase after the connect.
  DBTYPE GetDatabaseType() const { return m_dbType; }
  void SetDatabaseType(DBTYPE type) { m_dbType = type; }

  const wchar_t* GetErrorText() const { return m_errorText.c_str(); }
  void SetErrorText(std::wstring_view text);

  // The connection that recordsets read through; null when not connected.
  tolmira::odbc::Connection* GetConnection();
  // From another thread: cancels the statement running on the connection
  // (tolmira::odbc::Connection::cancel).
  void Cancel() noexcept { m_connection->cancel(); }

 private:
  // Runs the action; an exception becomes the error text and the result 0.
  template <typename Action>
  int Guarded(Action&& action);
  bool RequireConnection();

  std::unique_ptr<tolmira::odbc::Connection> m_connection;
  DBTYPE m_dbType = DBTYPE_UNKNOWN;
  bool m_bConnected = false;
  std::wstring m_errorText;
};
