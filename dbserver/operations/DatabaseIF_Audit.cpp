// The audit log's writer: the category flags of LOGOPTIONS, the preparation
// of an entry and the LOG row itself, and the helper every operation uses to
// record a change it has made.
#include <algorithm>
#include <cstddef>
#include <string>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/LogCategories.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// A LOG text column holds at most this many characters.
constexpr std::size_t kMaxLogText = 255;

// Puts an entry's text into a new row's column: NULL when empty, else the
// text cut to the column's width.
void SetLogText(CLogRecordset& log, std::wstring& column, const std::wstring& value) {
  if (value.empty()) {
    log.SetFieldNull(&column);
  } else {
    column = value.substr(0, kMaxLogText);
  }
}

}  // namespace

BOOL CDatabaseIF::IsLogOptionOn(DbConnection* db, unsigned category) {
  try {
    CLogOptionsRecordset options(db);
    options.Open(Recordset::OpenType::snapshot);
    if (options.IsEOF()) {
      SetLastErrorText(FormatServerString(80, L"LOG"));
      return FALSE;
    }
    const auto found = std::find_if(kLogCategories.begin(), kLogCategories.end(),
                                    [&](const LogCategory& known) { return known.index == category; });
    // An index that names no category counts as off.
    return found != kLogCategories.end() && options.*found->column ? TRUE : FALSE;
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
  }
  return FALSE;
}

void CDatabaseIF::InitLogEntry(LOGENTRYINFO* entry) {
  if (entry == nullptr) return;
  entry->CREATETIME = DateTime::now();
  entry->CLMACADD.clear();
  entry->CLNAME.clear();
  entry->IPADDR.clear();
  entry->ACTION.clear();
  entry->SWPKGNAM.clear();
  entry->ERRDESC.clear();
  entry->USERID = GetCurrentUser();
  entry->ERRCODE = 0;
}

BOOL CDatabaseIF::AddLogEntry(DbConnection* db, LOGENTRYINFO* entry) {
  if (entry == nullptr) {
    SetLastErrorText(L"Invalid log entry pointer.");
    return FALSE;
  }
  // Appending never reads the table: one statement a row.
  CLogRecordset log(db);
  try {
    log.OpenToAppend();
    log.AddNew();
    // The row carries the time it was stored, whatever the entry says.
    log.m_CREATETIME = DateTime::now();
    SetLogText(log, log.m_CLMACADD, entry->CLMACADD);
    SetLogText(log, log.m_SWPKGNAM, entry->SWPKGNAM);
    SetLogText(log, log.m_ACTION, entry->ACTION);
    SetLogText(log, log.m_USERID, entry->USERID);
    SetLogText(log, log.m_ERRDESC, entry->ERRDESC);
    log.m_ERRCODE = entry->ERRCODE;
    log.Update();
  } catch (const odbc::Error& error) {
    // The row's statement is the first to reach the table: a table that
    // cannot be written is told as when it was opened first.
    if (error.sqlstate() == odbc::sqlstate::kCharacterNotInRepertoire) {
      SetLastErrorText(error);
    } else {
      SetLastErrorText(L" Failed to open Log recordset.");
    }
    return FALSE;
  }
  return TRUE;
}

void WriteAuditRow(CDatabaseIF& server, DbConnection* db, AuditCategory category, const AuditEntry& entry) {
  if (!server.IsLogOptionOn(db, category)) return;
  WriteAuditRowAlways(server, db, entry);
}

void WriteAuditRowAlways(CDatabaseIF& server, DbConnection* db, const AuditEntry& entry) {
  LOGENTRYINFO row;
  server.InitLogEntry(&row);
  row.ACTION = entry.action;
  row.CLMACADD = entry.mac;
  row.SWPKGNAM = entry.package;
  // A row that cannot be written leaves the change it describes alone.
  server.AddLogEntry(db, &row);
}
