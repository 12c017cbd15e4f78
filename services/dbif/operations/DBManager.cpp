#include "services/dbif/operations/DBManager.h"

#include <algorithm>
#include <utility>

CDBManager& DBManager() {
  // Never destroyed: a service thread may still call in while the process
  // ends.
  static auto* const manager = new CDBManager;
  return *manager;
}

void CDBManager::SetLastError(std::wstring_view text) {
  const std::lock_guard lock(m_mutex);
  std::fill(std::begin(m_lastError), std::end(m_lastError), L'\0');
  std::copy_n(text.begin(), std::min(text.size(), kMaxErrorChars), m_lastError);
}

long CDBManager::AddDatabase(std::unique_ptr<CNTDatabase> database) {
  const std::lock_guard lock(m_mutex);
  const long handle = ++m_lastHandle;
  m_databases.emplace(handle, std::move(database));
  return handle;
}

std::shared_ptr<CNTDatabase> CDBManager::GetDatabase(long handle) {
  {
    const std::lock_guard lock(m_mutex);
    const auto found = m_databases.find(handle);
    if (found != m_databases.end()) return found->second;
  }
  SetLastError(L"Invalid database handle");
  return nullptr;
}

std::shared_ptr<CNTDatabase> CDBManager::RemoveDatabase(long handle) {
  const std::lock_guard lock(m_mutex);
  const auto found = m_databases.find(handle);
  if (found == m_databases.end()) return nullptr;
  std::shared_ptr<CNTDatabase> database = std::move(found->second);
  m_databases.erase(found);
  return database;
}

int CDBManager::ExecInOwnTransaction(CNTDatabase& database, const CNTStatement& statement) {
  const bool ownTransaction = !database.InTransaction();
  if (ownTransaction && !database.BeginTrans()) {
    SetLastError(database.GetErrorText());
    return 0;
  }
  if (!database.ExecSQL(statement)) {
    SetLastError(database.GetErrorText());
    if (ownTransaction) database.Rollback();
    return 0;
  }
  if (ownTransaction && !database.CommitTrans()) {
    SetLastError(database.GetErrorText());
    return 0;
  }
  return 1;
}

int CDBManager::ExecSQL(CNTDatabase& database, const CNTStatement& statement) {
  // Outside the caller's transaction the statement is a transaction of its
  // own, which the engine commits by itself, all or nothing: one round trip
  // to the server, where opening and committing one around it (with the
  // driver's savepoint before the statement) took four.
  if (!database.ExecSQL(statement)) {
    SetLastError(database.GetErrorText());
    return 0;
  }
  return 1;
}
