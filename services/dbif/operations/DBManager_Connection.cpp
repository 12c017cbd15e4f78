// Opening, closing and testing connections, the database type, single
// statements in their own transaction, and the settings of a handle's
// commits and plans.
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/odbc/connection.h"
#include "platform/text/bounded_copy.h"
#include "services/common/service_log.h"
#include "services/dbif/database/ConnectionString.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/HandleConnection.h"
#include "services/dbif/operations/VoskErrorText.h"
#include "services/dbif/Vosk.h"

namespace {

// The caller only ever sees this fixed text; the driver's own message goes to the log.
constexpr const wchar_t* kConnectFailed =
    L"Connection to Database failed.. probably the database DSN might not be set up. Please contact your "
    L"administrator";

using tolmira::text::field_view;

std::wstring_view TextOf(const wchar_t* text) {
  return text != nullptr ? std::wstring_view(text) : std::wstring_view();
}

// The text with every occurrence of the password masked, for the log.
std::wstring WithoutPassword(std::wstring text, std::wstring_view password) {
  if (password.empty()) return text;
  // The search resumes after the mask, so the inserted asterisks are never searched again. For
  // example, "pw=ab;x=ab" with password "ab" becomes "pw=********;x=********".
  for (std::size_t at = text.find(password); at != std::wstring::npos; at = text.find(password, at)) {
    text.replace(at, password.size(), L"********");
    at += 8;
  }
  return text;
}

}  // namespace

// Returns the handle AddDatabase gives the new connection, or 0 with the last error set. A refusal
// from BuildConnectionString is passed up unchanged.
long DB_OpenDatabase(tag_DBINFO* info) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::wstring_view password = field_view(info->password);
  const ConnectionTarget target =
      BuildConnectionString(info->type, field_view(info->user), password, field_view(info->server));
  if (!target.refusal.empty()) {
    manager.SetLastError(target.refusal);
    return 0;
  }
  std::unique_ptr<CNTDatabase> database;
  try {
    // make_unique throws rather than returning null, so the throw is caught and the flat API can
    // return 0.
    database = std::make_unique<CNTDatabase>();
  } catch (const std::bad_alloc&) {
    manager.SetLastError(L"Failed to allocate database pointer.");
    return 0;
  }
  if (!database->Connect(target.connectionString)) {
    // The driver's text may echo the connection string, so the password is masked before logging.
    LogMessage(LogLevel::activity, L"Database connection failed: %s",
               WithoutPassword(database->GetErrorText(), password));
    manager.SetLastError(kConnectFailed);
    return 0;
  }
  database->SetDatabaseType(info->type);
  return manager.AddDatabase(std::move(database));
}

// The connection is disconnected and deleted as soon as no call that is
// still running on it (on another thread, against the rule) holds it.
int DB_CloseDatabase(long handle) {
  // Handle 0 is skipped, and 1 comes back even for a handle the manager does not hold.
  if (handle != 0) DBManager().RemoveDatabase(handle);
  return 1;
}

int DB_CancelCall(long handle) {
  // The shared_ptr keeps the connection alive until Cancel returns, even if it is closed
  // meanwhile.
  const std::shared_ptr<CNTDatabase> database = DBManager().GetDatabase(handle);
  if (!database) return 0;
  database->Cancel();
  return 1;
}

// Test-connects without creating a handle. Access is refused before any string is built. A null
// errorText is allowed, and reasons are cut to errorChars.
bool DB_CheckDatabasePassword(DBTYPE type, const wchar_t* user, const wchar_t* password, const wchar_t* server,
                              wchar_t* errorText, std::size_t errorChars) {
  const auto report = [&](std::wstring_view text) {
    if (errorText != nullptr) tolmira::text::copy_bounded(errorText, errorChars, text);
  };
  const ConnectionTarget target = type == DBTYPE_ACCESS
                                      ? ConnectionTarget{{}, kTypeNotSupported}
                                      : BuildConnectionString(type, TextOf(user), TextOf(password), TextOf(server));
  if (!target.refusal.empty()) {
    report(target.refusal);
    return false;
  }
  std::unique_ptr<CNTDatabase> database;
  try {
    database = std::make_unique<CNTDatabase>();
  } catch (const std::bad_alloc&) {
    report(L"Failed to allocate database pointer.");
    return false;
  }
  if (!database->Connect(target.connectionString)) {
    report(kConnectFailed);
    return false;
  }
  // The test connection is dropped straight away, so nothing outlives the call.
  database->Disconnect();
  return true;
}

int DB_GetDatabaseType(const wchar_t* word, DBTYPE& type) {
  // A null word counts as unknown, so it yields 0 and the last error.
  type = word != nullptr ? DatabaseTypeOfWord(word) : DBTYPE_UNKNOWN;
  if (type != DBTYPE_UNKNOWN) return 1;
  DBManager().SetLastError(L"fail on get database type");
  return 0;
}

// The handle is checked before the pointer, so an unknown handle returns 0 even when the statement
// is null.
int DB_ExecSQL(long handle, const wchar_t* statement) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  if (statement == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  return manager.ExecInOwnTransaction(*database, CNTStatement(statement));
}

// The connection's dialect decides what this setting means for its engine. The lambda's 1 is the
// success result.
int DB_CommitWithoutWaitingForDisk(long handle) {
  return OnConnection(handle, 0, [](CDBManager&, tolmira::odbc::Connection& connection) {
    connection.dialect().commit_without_waiting_for_disk(connection);
    return 1;
  });
}

int DB_PlanForSmallFrequentReads(long handle) {
  return OnConnection(handle, 0, [](CDBManager&, tolmira::odbc::Connection& connection) {
    connection.dialect().plan_for_small_frequent_reads(connection);
    return 1;
  });
}
