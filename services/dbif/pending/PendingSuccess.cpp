// The success report of a pending update.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/registry_access.h"
#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "services/common/service_log.h"
#include "services/dbif/database/NTRecordset.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/pending/OutcomeCommit.h"
#include "services/dbif/pending/PendingResults.h"
#include "services/dbif/pending/PendingRows.h"
#include "services/dbif/pending/PendingScript.h"
#include "services/dbif/pending/PendingWords.h"

using tolmira::text::field_view;
using tolmira::time::DateTime;
using tolmira::time::Span;

namespace {

// Updates scheduled less than this many minutes after the rebooting one wait
// for the client to come back.
constexpr std::int32_t kRebootWindowMinutes = 10;

// "PostImageWait" under the services' key: minutes, read afresh each time;
// 10 when the key or the value is missing.
std::int32_t PostImageWaitMinutes() {
  DWORD minutes = 10;
  ReadRegDword(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, L"PostImageWait", minutes);
  return static_cast<std::int32_t>(std::min<DWORD>(minutes, std::numeric_limits<std::int32_t>::max()));
}

// Moves every row of the client scheduled before the minute of `reference`
// plus ten minutes `wait` minutes later and makes it SCHEDULED, whatever its
// type and status: all rows or none.
bool MoveClientUpdatesLater(CDBManager& manager, CNTDatabase& database, std::wstring_view mac,
                            const DateTime& reference, std::int32_t wait) {
  const DateTime window =
      DateTime(reference.year(), reference.month(), reference.day(), reference.hour(), reference.minute()) +
      Span(0, 0, kRebootWindowMinutes, 0);
  CNTPendingRecordset rows(&database);
  rows.m_strFilter = CNTStatement(L"CLMACADD = ? and SCHDATETIME < ?", {SqlValue(mac), SqlValue(window.to_sql())});
  if (!rows.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(rows.GetErrorText());
    return false;
  }
  std::vector<CNTStatement> moves;
  for (; !rows.IsEOF(); rows.MoveNext()) {
    const DateTime later = MinutesAfter(rows.m_rec.SCHDATETIME, wait);
    if (!later.is_valid()) {
      manager.SetLastError(L"The new scheduled time lies outside the range of dates");
      return false;
    }
    CNTStatement move(L"Update PENDING set SCHDATETIME = ?, UPDTYPE = 'SCHEDULED' WHERE ", {SqlValue(later.to_sql())});
    moves.push_back(
        move.AppendStatement(PendingKeyFilter(field_view(rows.m_rec.CLMACADD), field_view(rows.m_rec.SWPKGNAM))));
  }
  if (WalkFailed(manager, rows)) return false;
  if (moves.empty()) return true;
  if (!database.BeginTrans()) {
    manager.SetLastError(database.GetErrorText());
    return false;
  }
  for (const CNTStatement& move : moves) {
    if (!manager.ExecSQL(database, move)) {
      database.Rollback();
      return false;
    }
  }
  if (!database.CommitTrans()) {
    manager.SetLastError(database.GetErrorText());
    return false;
  }
  return true;
}

// The client is about to reboot: its other updates wait for it. A failure
// is logged and does not stop the report.
void HoldBackForReboot(CDBManager& manager, CNTDatabase& database, const tag_PENDINGINFO& info) {
  LogMessage(LogLevel::activity, L"Re-Scheduling Any Additional Software Packages For Client Reboot");
  const std::int32_t wait = PostImageWaitMinutes();
  LogMessage(LogLevel::activity, L"Package Reschedule Interval: %d", wait);
  // A record without its scheduled time reboots the client now.
  const DateTime reference = info.SCHDATETIME == kNoDate ? DateTime::now() : DateTime::from_time_t(info.SCHDATETIME);
  const std::wstring_view mac = field_view(info.CLMACADD);
  if (MoveClientUpdatesLater(manager, database, mac, reference, wait)) {
    LogMessage(LogLevel::activity, L"Rescheduled any additional updates to client: %s", mac);
  } else {
    LogMessage(LogLevel::activity, L"Unable To ReSchedule Post Image Scripts");
  }
}

// A new image leaves the client without packages; a package joins its
// history, sent now, numbered one more than the client's highest number, or
// 1 when it has none, the highest is negative or one more would not fit. The
// insert finds the number itself, a round trip fewer.
CNTStatement HistoryBooking(const tag_PENDINGINFO& info, bool image) {
  const std::wstring_view mac = field_view(info.CLMACADD);
  if (image) return CNTStatement(L"Delete from CLSWPKGS where CLMACADD = ?", {SqlValue(mac)});
  return CNTStatement(L"Insert into CLSWPKGS(CLMACADD, SWPKGNAM, TRANSID, SENDTIME) "
                      L"Select ?, ?, CASE WHEN MAX(TRANSID) >= 0 AND MAX(TRANSID) < 2147483647 "
                      L"THEN MAX(TRANSID) + 1 ELSE 1 END, ? from CLSWPKGS where CLMACADD = ?",
                      {SqlValue(mac), SqlValue(field_view(info.SWPKGNAM)), DateValue(DateTime::now().to_time_t()),
                       SqlValue(mac)});
}

}  // namespace

int ApplyPendingSuccess(CDBManager& manager, CNTDatabase& database, const tag_PENDINGINFO& info) {
  const std::wstring_view mac = field_view(info.CLMACADD);
  const std::wstring_view package = field_view(info.SWPKGNAM);
  const bool image = IsImageCategory(field_view(info.SWPKGCAT));
  if (image || ScriptEndsWithReboot(field_view(info.SCRIPTPATH))) {
    HoldBackForReboot(manager, database, info);
  } else {
    LogMessage(LogLevel::trace, L"Additional Software not rescheduled - client is not rebooting");
  }
  // The row's removal, the history and the audit row count together, one
  // commit: a failure or a crash before it leaves the update pending. An
  // audit row that cannot be written leaves the booking standing.
  CNTStatement remove(L"Delete from PENDING where ");
  remove.AppendStatement(PendingKeyFilter(mac, package));
  return CommitOutcome(manager, database, {remove, HistoryBooking(info, image)},
                       PendingAuditStatement(mac, package, field_view(info.CRTUSER), L"Update succeeded", 0, L""));
}
