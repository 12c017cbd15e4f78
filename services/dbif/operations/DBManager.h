#pragma once
// CDBManager: the one object of the services' database interface that lives
// for the whole process. It keeps
// - the table of open database handles: each handle names one CNTDatabase
//   until it is closed; handles are never reused, so a closed handle stays
//   invalid;
// - the last-error text: at most 1200 characters, shared by all handles and
//   threads, replaced by every failure and kept by every success;
// - the transaction wrapper through which the operations run statements.
//
// Every exported function passes its call through DBManager().
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "services/dbif/operations/VoskErrorText.h"
#include "services/dbif/database/NTDatabase.h"
#include "services/dbif/database/NTStatement.h"

class CDBManager {
 public:
  CDBManager() = default;
  CDBManager(const CDBManager&) = delete;
  CDBManager& operator=(const CDBManager&) = delete;

  // Clears the text, then keeps its first 1200 characters.
  void SetLastError(std::wstring_view text);
  // The text's buffer, which lives as long as the process.
  const wchar_t* GetLastError() const { return m_lastError; }

  // A new handle for an open connection.
  long AddDatabase(std::unique_ptr<CNTDatabase> database);
  // The connection of an open handle; null, with the last error "Invalid
  // database handle", for any other value. The connection stays usable
  // until the returned pointer goes, even when another thread closes the
  // handle meanwhile.
  std::shared_ptr<CNTDatabase> GetDatabase(long handle);
  // Forgets the handle and hands its connection over; null for a handle
  // that is not open.
  std::shared_ptr<CNTDatabase> RemoveDatabase(long handle);

  // Runs one statement, with the connection's text as the last error on
  // failure; 1 or 0. Outside a transaction it is a transaction of its own,
  // committed by the engine (autocommit): all or nothing, one round trip.
  // Inside a transaction that the caller opened, the statement only joins
  // it: the caller commits or rolls back.
  int ExecSQL(CNTDatabase& database, const CNTStatement& statement);
  // The same for a text a caller gave, which may hold several statements:
  // outside a transaction they run in one opened for them, committed on
  // success and rolled back on failure.
  int ExecInOwnTransaction(CNTDatabase& database, const CNTStatement& statement);

 private:
  mutable std::mutex m_mutex;
  wchar_t m_lastError[kMaxErrorChars + 1] = {};
  std::map<long, std::shared_ptr<CNTDatabase>> m_databases;
  long m_lastHandle = 0;
};

// The process-wide manager.
CDBManager& DBManager();
