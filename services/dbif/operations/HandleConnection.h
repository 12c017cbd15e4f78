#pragma once
// The connection behind a handle, for the operations that work on it
// directly.
#include <exception>
#include <memory>
#include <optional>

#include "platform/odbc/connection.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/VoskErrorText.h"

// The connection of the handle, or null with the last error set.
inline tolmira::odbc::Connection* ConnectionOf(CDBManager& manager, long handle,
                                               std::shared_ptr<CNTDatabase>& database) {
  database = manager.GetDatabase(handle);
  if (!database) return nullptr;
  tolmira::odbc::Connection* connection = database->GetConnection();
  if (connection == nullptr) manager.SetLastError(L"Invalid database handle");
  return connection;
}

// How the database folds the letters of case-insensitive texts; nothing,
// with the last error set, when it cannot be asked.
inline std::optional<tolmira::odbc::KeyFolding> KeyFoldingOf(CDBManager& manager, CNTDatabase& database) {
  tolmira::odbc::Connection* connection = database.GetConnection();
  if (connection == nullptr) {
    manager.SetLastError(L"Invalid database handle");
    return std::nullopt;
  }
  try {
    return connection->key_folding();
  } catch (const tolmira::odbc::Error& error) {
    manager.SetLastError(ExceptionText(error));
    return std::nullopt;
  }
}

// Runs the action on the handle's connection; an exception becomes the last
// error and the result `failed`.
template <typename Action>
int OnConnection(long handle, int failed, Action&& action) {
  CDBManager& manager = DBManager();
  std::shared_ptr<CNTDatabase> database;
  tolmira::odbc::Connection* connection = ConnectionOf(manager, handle, database);
  if (connection == nullptr) return failed;
  try {
    return action(manager, *connection);
  } catch (const std::exception& error) {
    manager.SetLastError(ExceptionText(error));
    return failed;
  }
}
