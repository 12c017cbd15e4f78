/*
 * Holds what the pending-update operations share: the row key and its check, the audit row, walk
 * errors, row-counting execution and minute arithmetic. One tag_LOGINFO builder feeds both audit
 * paths, so an audit row written alone through DB_SetLog holds the same fields as one committed
 * with its change.
 */
#include "services/dbif/pending/PendingRows.h"

#include <exception>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/AuditRowStatement.h"
#include "services/dbif/operations/VoskErrorText.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/Vosk.h"

CNTStatement PendingKeyFilter(std::wstring_view mac, std::wstring_view package) {
  return CNTStatement(L"CLMACADD = ? and SWPKGNAM = ?", {SqlValue(mac), SqlValue(package)});
}

bool CheckPendingKey(CDBManager& manager, const tag_PENDINGINFO& info) {
  // A key part counts as empty only when its first character is NUL, so an all-blank part passes.
  if (info.CLMACADD[0] != L'\0' && info.SWPKGNAM[0] != L'\0') return true;
  manager.SetLastError(L"Client Mac address or software package name can not be empty");
  return false;
}

namespace {

tag_LOGINFO PendingAuditEntry(std::wstring_view mac, std::wstring_view package, std::wstring_view user,
                              std::wstring_view action, std::int32_t errorCode, std::wstring_view errorText) {
  using tolmira::text::copy_bounded;
  tag_LOGINFO entry;
  // The entry is initialised first, so any field not copied below keeps InitLogInfo's value.
  InitLogInfo(&entry);
  copy_bounded(entry.CLMACADD, mac);
  copy_bounded(entry.SWPKGNAM, package);
  copy_bounded(entry.USERID, user);
  copy_bounded(entry.ACTION, action);
  entry.ERRCODE = errorCode;
  copy_bounded(entry.ERRDESC, errorText);
  return entry;
}

}  // namespace

int WritePendingAudit(long handle, std::wstring_view mac, std::wstring_view package, std::wstring_view user,
                      std::wstring_view action, std::int32_t errorCode, std::wstring_view errorText) {
  tag_LOGINFO entry = PendingAuditEntry(mac, package, user, action, errorCode, errorText);
  return DB_SetLog(handle, &entry);
}

CNTStatement PendingAuditStatement(std::wstring_view mac, std::wstring_view package, std::wstring_view user,
                                   std::wstring_view action, std::int32_t errorCode, std::wstring_view errorText) {
  // This is the same entry as WritePendingAudit's, made into a statement by AuditRowStatement
  // instead of being written.
  return AuditRowStatement(PendingAuditEntry(mac, package, user, action, errorCode, errorText));
}

bool WalkFailed(CDBManager& manager, const CNTRecordset& rows) {
  // An empty error text means the walk reached EOF without a failed read.
  if (rows.GetErrorText()[0] == L'\0') return false;
  manager.SetLastError(rows.GetErrorText());
  return true;
}

std::optional<std::int64_t> ExecCountingRows(CDBManager& manager, CNTDatabase& database,
                                             const CNTStatement& statement) {
  tolmira::odbc::Connection* connection = database.GetConnection();
  if (connection == nullptr) {
    manager.SetLastError(L"Invalid database handle");
    return std::nullopt;
  }
  try {
    const std::int64_t changed = connection->execute(statement.Text(), statement.Values());
    // Any negative count becomes 1, so the result is never negative, and 0 means the statement ran
    // and changed no row.
    return changed < 0 ? 1 : changed;
  } catch (const std::exception& error) {
    manager.SetLastError(ExceptionText(error));
    return std::nullopt;
  }
}

tolmira::time::DateTime MinutesAfter(DBTIME when, std::int32_t minutes) {
  // The result can cross midnight: 23:55 plus 10 minutes gives 00:05 the next day.
  return tolmira::time::DateTime::from_time_t(when) + tolmira::time::Span(0, 0, minutes, 0);
}
