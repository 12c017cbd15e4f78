#pragma once
// The server's database connection: the handle `db` that OpenDatabase hands
// to the console and that the console passes back, unchanged, to every
// operation and finally to CloseDatabase (which deletes it). The console
// treats the pointer as opaque.
//
// A connection knows the recordsets that were constructed on it. Closing or
// deleting it detaches them first: a detached recordset is closed, has no
// connection any more, and refuses every further use with an odbc::Error
// (SQLSTATE 08003), so that a recordset kept between calls can never reach a
// connection that is gone.
//
// Used by one thread at a time, like the recordsets on it. Failures throw
// odbc::Error.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/odbc/connection.h"
#include "platform/odbc/statement/value.h"

class Recordset;

class DbConnection {
 public:
  DbConnection();
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Connects with an ODBC connection string (no prompt). The string itself
  // is not kept, since it may hold a password.
  void OpenEx(std::wstring_view connectString, const tolmira::odbc::ConnectOptions& options = {});
  // Detaches every recordset, rolls back an open transaction and
  // disconnects. Nothing happens when the connection is not open.
  void Close() noexcept;
  bool IsOpen() const;

  // The connection underneath; throws odbc::Error (08003) when not open.
  tolmira::odbc::Connection& GetConnection();
  tolmira::odbc::Engine GetEngine() const;

  // Runs one statement with its `?` parameters; the rows it changed (-1
  // when the driver does not know).
  std::int64_t ExecuteSQL(std::wstring_view sql, const std::vector<tolmira::odbc::Value>& parameters = {});

  // Both engines have transactions: TRUE while the connection is open.
  bool CanTransact() const;
  void BeginTrans();
  void CommitTrans();
  void Rollback();

 private:
  friend class Recordset;
  void Attach(Recordset* recordset);
  void Detach(Recordset* recordset) noexcept;

  tolmira::odbc::Connection connection_;
  std::vector<Recordset*> recordsets_;
};
