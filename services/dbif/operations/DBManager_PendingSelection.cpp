// Choosing the next pending update: the services' polling peek and the PXE
// proxy's lookup.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "services/common/service_log.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/HandleConnection.h"
#include "services/dbif/pending/PendingRows.h"
#include "services/dbif/pending/PendingSelection.h"
#include "services/dbif/pending/PendingWords.h"
#include "services/dbif/Vosk.h"

using tolmira::text::field_view;
using tolmira::time::DateTime;
using tolmira::time::Span;

namespace {

// A package row is handed out at most this many times; the next peek closes
// it as an error.
constexpr std::int32_t kMaxTries = 3;
// How long a package row handed out by the peek is held back from others.
constexpr std::int32_t kSuspensionMinutes = 2;

// Closes a package row that ran out of tries, with its audit row. Another
// caller that closed it first keeps this one from booking it twice; a
// failed close is booked all the same, and the next pass tries again.
void CloseOverTriedRow(CDBManager& manager, long handle, CNTDatabase& database, const PendingCandidate& row) {
  const std::wstring_view mac = field_view(row.CLMACADD);
  const std::wstring_view package = field_view(row.SWPKGNAM);
  CNTStatement close(L"Update PENDING set STATUS = 'ERROR', TIMESTRIED = 0, ERRDESC = ");
  close.AppendValue(tolmira::text::format(L"User SNOOZED script maximum number of times [%d]", kMaxTries));
  close.Append(L" where ").AppendStatement(PendingKeyFilter(mac, package));
  close.Append(L" and TIMESTRIED > ").AppendValue(kMaxTries);
  if (ExecCountingRows(manager, database, close) == 0) return;
  WritePendingAudit(handle, mac, package, field_view(row.CRTUSER), L"Update deleted from pending table.", 9999,
                    L"Retry count exceeded.");
}

// Holds a package row back from every other caller until `until`. The row
// is taken only when no other caller holds it: nullopt when the lease went
// to someone else (or the row is gone), else the result of the write.
std::optional<int> LeaseRow(CDBManager& manager, CNTDatabase& database, const PendingCandidate& row, DBTIME now,
                            const DateTime& until) {
  CNTStatement lease(L"Update PENDING set TIMESTRIED = ");
  lease.AppendValue(row.TIMESTRIED).Append(L", SUSPENDTILL = ").AppendValue(SqlValue(until.to_sql()));
  lease.Append(L" where ").AppendStatement(PendingKeyFilter(field_view(row.CLMACADD), field_view(row.SWPKGNAM)));
  lease.Append(L" and (SUSPENDTILL is null or SUSPENDTILL <= ").AppendValue(DateValue(now)).Append(L")");
  const std::optional<std::int64_t> changed = ExecCountingRows(manager, database, lease);
  if (!changed) return 0;
  if (*changed == 0) return std::nullopt;
  return 1;
}

// The checks that both calls make first: false, with the text as the last
// error, for a missing record, or for LOGIN and BOOT a record without the
// client's MAC.
bool CheckRequest(CDBManager& manager, UPDATE_TYPE kind, const tag_PENDINGINFO* info, const wchar_t* noRecord,
                  const wchar_t* noMac) {
  if (info == nullptr) {
    manager.SetLastError(noRecord);
    return false;
  }
  if ((kind == LOGIN || kind == BOOT) && info->CLMACADD[0] == L'\0') {
    manager.SetLastError(noMac);
    return false;
  }
  return true;
}

bool OpenCandidates(CNTPendingScriptRecordset& rows, PendingQuery query) {
  rows.m_strFilter = std::move(query.filter);
  rows.m_strSort = std::move(query.sort);
  return rows.Open(CNTRecordset::staticCursor) != 0;
}

// The lookup's row: booked as started, then copied into the record; -1 when
// the booking failed.
int TakeStartedRow(long handle, const PendingCandidate& row, tag_PENDINGINFO& info) {
  if (!WritePendingAudit(handle, field_view(row.CLMACADD), field_view(row.SWPKGNAM), field_view(row.CRTUSER),
                         L"Update started", 0, L"")) {
    return -1;
  }
  FillPendingInfo(info, row, StatusWords::names);
  return 1;
}

constexpr const wchar_t* kLookupNotFound = L"Given searched data is not found.";

}  // namespace

int DB_PeekPendingUpdate(long handle, UPDATE_TYPE kind, tag_PENDINGINFO* info) {
  CDBManager& manager = DBManager();
  const DateTime suspension = DateTime::now() + Span(0, 0, kSuspensionMinutes, 0);
  manager.SetLastError(L"PeekPendingUpdate--no error.");
  if (!CheckRequest(manager, kind, info, L"Invalid Pending Info structure address passed.",
                    L"Client MAC address must have a value.")) {
    return -1;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;

  CNTPendingScriptRecordset rows(database.get());
  if (!OpenCandidates(rows, PeekQuery(kind, field_view(info->CLMACADD)))) {
    manager.SetLastError(rows.GetErrorText());
    return -1;
  }
  const DBTIME now = DateTime::now().to_time_t();
  for (; !rows.IsEOF(); rows.MoveNext()) {
    const PendingCandidate& row = rows.m_rec;
    switch (PeekVerdict(kind, row, now)) {
      case CandidateVerdict::unsupportedKind:
        manager.SetLastError(L"Pending record contains an unsupported update type");
        return -1;
      case CandidateVerdict::noScheduledTime:
        // One row that cannot be scheduled must not hold up every other
        // update: it waits until an administrator gives it a time.
        LogMessage(LogLevel::notice, L"Scheduled update %s of client %s has invalid time field.",
                   field_view(row.SWPKGNAM), field_view(row.CLMACADD));
        continue;
      case CandidateVerdict::passOver:
        continue;
      case CandidateVerdict::qualifies:
        break;
    }
    if (IsImageCategory(field_view(row.SWPKGCAT))) {
      FillPendingInfo(*info, row, StatusWords::stored);
      return 1;
    }
    if (row.SUSPENDTILL != kNoDate && row.SUSPENDTILL > now) continue;
    if (row.TIMESTRIED > kMaxTries) {
      CloseOverTriedRow(manager, handle, *database, row);
      continue;
    }
    const std::optional<int> leased = LeaseRow(manager, *database, row, now, suspension);
    if (!leased) continue;
    FillPendingInfo(*info, row, StatusWords::stored);
    return *leased;
  }
  return WalkFailed(manager, rows) ? -1 : 0;
}

int DB_GetPendingUpdate(long handle, UPDATE_TYPE kind, tag_PENDINGINFO* info) {
  CDBManager& manager = DBManager();
  if (!CheckRequest(manager, kind, info, L"Invalid PendingInfo passed.", L"Client Mac address can not be empty.")) {
    return -1;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;

  CNTPendingScriptRecordset rows(database.get());
  if (!OpenCandidates(rows, LookupQuery(kind, field_view(info->CLMACADD)))) {
    manager.SetLastError(L"Failed to open pending recordset");
    return -1;
  }
  const DBTIME now = DateTime::now().to_time_t();
  for (; !rows.IsEOF(); rows.MoveNext()) {
    const PendingCandidate& row = rows.m_rec;
    if (LookupVerdict(kind, row, now) != CandidateVerdict::qualifies) continue;
    return TakeStartedRow(handle, row, *info);
  }
  if (WalkFailed(manager, rows)) return -1;
  manager.SetLastError(kLookupNotFound);
  return 0;
}

int DB_GetPendingImageBoot(long handle, const wchar_t* mac, tag_PENDINGINFO* login, int* loginFound,
                           tag_PENDINGINFO* boot) {
  CDBManager& manager = DBManager();
  if (loginFound == nullptr) {
    manager.SetLastError(L"Invalid PendingInfo passed.");
    return -1;
  }
  *loginFound = -1;
  if (login == nullptr || boot == nullptr) {
    manager.SetLastError(L"Invalid PendingInfo passed.");
    return -1;
  }
  if (mac == nullptr || *mac == L'\0') {
    manager.SetLastError(L"Client Mac address can not be empty.");
    return -1;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;

  const std::optional<tolmira::odbc::KeyFolding> folding = KeyFoldingOf(manager, *database);
  if (!folding) return -1;

  CNTPendingScriptRecordset rows(database.get());
  if (!OpenCandidates(rows, ImageBootQuery(mac))) {
    manager.SetLastError(L"Failed to open pending recordset");
    return -1;
  }
  // LOGIN and BOOT lookups take their kind's first row whatever its time.
  std::optional<PendingCandidate> firstLogin;
  std::optional<PendingCandidate> firstBoot;
  for (; !rows.IsEOF(); rows.MoveNext()) {
    std::optional<PendingCandidate>& first = IsLoginRow(*folding, rows.m_rec) ? firstLogin : firstBoot;
    if (!first) first = rows.m_rec;
  }
  if (WalkFailed(manager, rows)) return -1;
  *loginFound = firstLogin ? TakeStartedRow(handle, *firstLogin, *login) : 0;
  const int bootFound = firstBoot ? TakeStartedRow(handle, *firstBoot, *boot) : 0;
  if (bootFound == 0) manager.SetLastError(kLookupNotFound);
  return bootFound;
}
