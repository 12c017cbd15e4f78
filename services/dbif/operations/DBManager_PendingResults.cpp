// What became of a pending update: the status and type reports, and the
// outcome report with its every path but success (PendingSuccess.cpp).
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/pending/OutcomeCommit.h"
#include "services/dbif/pending/PendingResults.h"
#include "services/dbif/pending/PendingRows.h"
#include "services/dbif/pending/PendingWords.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/Vosk.h"

using tolmira::text::field_view;
using tolmira::time::DateTime;

namespace {

// A snoozed update comes back this many minutes later.
constexpr std::int32_t kSnoozeMinutes = 5;
// A LOGIN row reported at boot runs this many minutes after its time.
constexpr std::int32_t kLoginDelayMinutes = 10;

// The column that DB_SetPendingStatus or DB_SetUpdateType writes.
enum class PendingColumn { status, type };

// Writes the word of the record's status or type. A report of INPROGRESS
// counts one try, in either column, and needs the row to exist.
int WritePendingWord(long handle, tag_PENDINGINFO* info, PendingColumn column) {
  CDBManager& manager = DBManager();
  const bool status = column == PendingColumn::status;
  if (info == nullptr) {
    manager.SetLastError(status ? L"Invalid Pending Info structure address passed" : L"Invalid PendingInfo passed.");
    return 0;
  }
  if (!CheckPendingKey(manager, *info)) return 0;
  const std::optional<std::wstring_view> word =
      status ? PendingStatusName(info->STATUS) : UpdateTypeWord(info->UPDTYPE);
  if (!word) {
    manager.SetLastError(status ? L"Invalid pending status passed." : L"Invalid update type passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;

  const CNTStatement key = PendingKeyFilter(field_view(info->CLMACADD), field_view(info->SWPKGNAM));
  CNTStatement sql(status ? L"Update PENDING set STATUS = ?" : L"Update PENDING set UPDTYPE = ?", {SqlValue(*word)});
  if (info->STATUS == INPROGRESS) {
    CNTPendingRecordset row(database.get());
    row.m_strFilter = key;
    if (!row.Open(CNTRecordset::staticCursor)) {
      manager.SetLastError(row.GetErrorText());
      return 0;
    }
    if (row.IsEOF()) {
      manager.SetLastError(L"The pending update is not found.");
      return 0;
    }
    sql.Append(L", TIMESTRIED = COALESCE(TIMESTRIED, 0) + 1");
  }
  sql.Append(L" Where ").AppendStatement(key);
  return manager.ExecSQL(*database, sql);
}

// The audit row of an outcome: ACTION empty (NULL) when it books nothing.
struct OutcomeAudit {
  std::wstring_view action;
  std::int32_t errorCode = 0;
};

OutcomeAudit AuditOf(PENDING_STATUS status) {
  switch (status) {
    case UPDATE_ERROR:
      return {L"Update error", 9999};
    case SNOOZE:
      return {L"Scheduled update is delayed for 5 minutes", 0};
    case NEXT_LOGIN:
      return {L"Update is rescheduled to next login", 0};
    default:
      return {};
  }
}

// The outcome's audit row; only an error keeps its description.
CNTStatement OutcomeAuditStatement(const tag_PENDINGINFO& info, std::wstring_view description) {
  const OutcomeAudit audit = AuditOf(info.STATUS);
  const std::wstring_view errorText = info.STATUS == UPDATE_ERROR ? description : std::wstring_view();
  return PendingAuditStatement(field_view(info.CLMACADD), field_view(info.SWPKGNAM), field_view(info.CRTUSER),
                               audit.action, audit.errorCode, errorText);
}

// A fresh PENDING row for an outcome whose row is gone: created now, tried
// once, status PENDING whatever the outcome.
CNTStatement InsertPendingRow(const tag_PENDINGINFO& info, const DateTime& now) {
  CNTStatement sql(
      LR"(Insert into PENDING (CLMACADD,SWPKGNAM,"ORDER",UPDTYPE,SCHDATETIME,CRTDATETIME,CRTUSER,LCDATETIME,)"
      LR"(LCUSER,STATUS,MAXPOST,TIMESTRIED,PARAM1,PARAM2,PARAM3,PARAM4,PARAM5) Values (?, ?)",
      {SqlValue(field_view(info.CLMACADD)), SqlValue(field_view(info.SWPKGNAM))});
  sql.Append(L", 0");
  AppendSqlValue(sql, L"", UpdateTypeWord(info.UPDTYPE).value_or(L""));
  sql.Append(L", ").AppendValue(DateValue(info.SCHDATETIME));
  sql.Append(L", ").AppendValue(SqlValue(now.to_sql()));
  const std::wstring_view creator = field_view(info.CRTUSER);
  sql.Append(L", ").AppendValue(creator.empty() ? SqlValue() : SqlValue(creator));
  sql.Append(L", ").AppendValue(SqlValue(now.to_sql()));
  const std::wstring_view changer = field_view(info.LCUSER);
  sql.Append(L", ").AppendValue(changer.empty() ? SqlValue() : SqlValue(changer));
  sql.Append(L", 'PENDING', 0, 1");
  AppendSqlValue(sql, L"", field_view(info.PARAM1));
  AppendSqlValue(sql, L"", field_view(info.PARAM2));
  AppendSqlValue(sql, L"", field_view(info.PARAM3));
  AppendSqlValue(sql, L"", field_view(info.PARAM4));
  AppendSqlValue(sql, L"", field_view(info.PARAM5));
  sql.Append(L")");
  return sql;
}

// The assignments of the outcome on an existing row, up to its last change.
// A LOGIN record is the PXE proxy's boot report: the row only becomes
// SCHEDULED ten minutes after its stored time.
CNTStatement OutcomeAssignments(const tag_PENDINGINFO& info, const CNTPendingRecordset::Row& stored,
                                const DateTime& now) {
  if (info.UPDTYPE == LOGIN) {
    return CNTStatement(L"Update PENDING set UPDTYPE = 'SCHEDULED', SCHDATETIME = ? ",
                        {SqlValue(MinutesAfter(stored.SCHDATETIME, kLoginDelayMinutes).to_sql())});
  }
  CNTStatement sql;
  switch (info.STATUS) {
    case INPROGRESS:
      sql.Append(L"Update PENDING set TIMESTRIED = COALESCE(TIMESTRIED, 0) + 1,");
      break;
    case UPDATE_ERROR:
      sql.Append(L"Update PENDING set STATUS = 'ERROR',");
      break;
    case SNOOZE:
      sql.Append(L"Update PENDING set UPDTYPE = 'SCHEDULED', SCHDATETIME = ")
          .AppendValue(SqlValue((now + tolmira::time::Span(0, 0, kSnoozeMinutes, 0)).to_sql()))
          .Append(L", STATUS = 'PENDING',");
      break;
    case NEXT_LOGIN:
      sql.Append(L"Update PENDING set UPDTYPE = 'LOGIN', STATUS = 'PENDING',");
      break;
    default:
      sql.Append(L"Update PENDING set");
      break;
  }
  const std::wstring_view changer = field_view(info.LCUSER);
  sql.Append(L" LCUSER = ").AppendValue(changer.empty() ? SqlValue() : SqlValue(changer));
  sql.Append(L", LCDATETIME = ").AppendValue(SqlValue(now.to_sql()));
  return sql;
}

}  // namespace

int DB_SetPendingStatus(long handle, tag_PENDINGINFO* info) {
  return WritePendingWord(handle, info, PendingColumn::status);
}

int DB_SetUpdateType(long handle, tag_PENDINGINFO* info) { return WritePendingWord(handle, info, PendingColumn::type); }

int DB_SetPendingUpdate(long handle, tag_PENDINGINFO* info, const wchar_t* description) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"Invalid PendingInfo passed.");
    return 0;
  }
  if (!CheckPendingKey(manager, *info)) return 0;
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  if (info->STATUS == UPDATE_SUCCESS) return ApplyPendingSuccess(manager, *database, *info);
  return ApplyPendingOutcome(manager, *database, *info,
                             description != nullptr ? std::wstring_view(description) : std::wstring_view());
}

int ApplyPendingOutcome(CDBManager& manager, CNTDatabase& database, const tag_PENDINGINFO& info,
                        std::wstring_view description) {
  const CNTStatement key = PendingKeyFilter(field_view(info.CLMACADD), field_view(info.SWPKGNAM));
  CNTPendingRecordset row(&database);
  row.m_strFilter = key;
  if (!row.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(row.GetErrorText());
    return 0;
  }
  const DateTime now = DateTime::now();
  if (row.IsEOF()) {
    // A failure of an update that an administrator deleted meanwhile is
    // booked, but does not bring the row back to be tried again.
    if (info.STATUS == UPDATE_ERROR) {
      if (!manager.ExecSQL(database, OutcomeAuditStatement(info, description)))
        manager.SetLastError(kOutcomeAuditFailed);
      return 1;
    }
    return manager.ExecSQL(database, InsertPendingRow(info, now));
  }
  CNTStatement sql = OutcomeAssignments(info, row.m_rec, now);
  AppendSqlValue(sql, L"ERRDESC", description);
  AppendSqlValue(sql, L"PARAM1", field_view(info.PARAM1));
  AppendSqlValue(sql, L"PARAM2", field_view(info.PARAM2));
  AppendSqlValue(sql, L"PARAM3", field_view(info.PARAM3));
  AppendSqlValue(sql, L"PARAM4", field_view(info.PARAM4));
  AppendSqlValue(sql, L"PARAM5", field_view(info.PARAM5));
  sql.Append(L" Where ").AppendStatement(key);
  return CommitOutcome(manager, database, {sql}, OutcomeAuditStatement(info, description));
}
