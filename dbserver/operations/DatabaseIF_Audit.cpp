// The audit log's writer: the category flags of LOGOPTIONS, the preparation
// of an entry and the LOG row itself, and the helper every operation uses to
// record a change it has made.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/LogCategories.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/DbConnection.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/value.h"
#include "platform/time/datetime.h"

namespace odbc = tolmira::odbc;

namespace {

// A LOG text column holds at most this many characters.
constexpr std::size_t kMaxLogText = 255;

// What a LOG row that could not be written says.
constexpr wchar_t kLogFailure[] = L" Failed to open Log recordset.";

// An entry's text as its column takes it: NULL when empty, else the text cut
// to the column's width.
odbc::Value LogText(const std::wstring& value) {
  if (value.empty()) return {};
  return value.substr(0, kMaxLogText);
}

const LogCategory* FindLogCategory(unsigned index) {
  const auto found = std::find_if(kLogCategories.begin(), kLogCategories.end(),
                                  [&](const LogCategory& known) { return known.index == index; });
  return found == kLogCategories.end() ? nullptr : &*found;
}

// Inserts the entry's LOG row, stamped with the time it was stored, whatever
// the entry says. With a category, the row goes in only while the category's
// flag in LOGOPTIONS is on, read by the insert itself: a read of its own
// would cost every audited change one more round trip to the server. As
// when the flag is read alone, the first row of LOGOPTIONS holds the flags,
// and a missing row or a NULL flag counts as off. Appending never reads LOG.
BOOL InsertLogRow(CDatabaseIF& server, DbConnection* db, const LOGENTRYINFO& entry,
                  const LogCategory* onlyWhileOn) {
  if (db == nullptr) {
    server.SetLastErrorText(kLogFailure);
    return FALSE;
  }
  std::wstring sql = L"INSERT INTO LOG (CREATETIME, CLMACADD, SWPKGNAM, ACTION, USERID, ERRDESC, ERRCODE) "
                     L"SELECT ?, ?, ?, ?, ?, ?, ?";
  if (onlyWhileOn != nullptr) {
    sql += L" WHERE (SELECT ";
    sql += onlyWhileOn->name;
    sql += L" FROM LOGOPTIONS LIMIT 1) <> 0";
  }
  try {
    db->ExecuteSQL(sql, {tolmira::time::DateTime::now().to_sql(), LogText(entry.CLMACADD), LogText(entry.SWPKGNAM),
                         LogText(entry.ACTION), LogText(entry.USERID), LogText(entry.ERRDESC),
                         static_cast<std::int32_t>(entry.ERRCODE)});
  } catch (const odbc::Error& error) {
    // A table that cannot be written is told as when it was opened first.
    if (error.sqlstate() == odbc::sqlstate::kCharacterNotInRepertoire) {
      server.SetLastErrorText(error);
    } else {
      server.SetLastErrorText(kLogFailure);
    }
    return FALSE;
  }
  return TRUE;
}

void WriteRow(CDatabaseIF& server, DbConnection* db, const AuditEntry& entry, const LogCategory* onlyWhileOn) {
  LOGENTRYINFO row;
  server.InitLogEntry(&row);
  row.ACTION = entry.action;
  row.CLMACADD = entry.mac;
  row.SWPKGNAM = entry.package;
  // A row that cannot be written leaves the change it describes alone.
  InsertLogRow(server, db, row, onlyWhileOn);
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
    const LogCategory* found = FindLogCategory(category);
    // An index that names no category counts as off.
    return found != nullptr && options.*found->column ? TRUE : FALSE;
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
  return InsertLogRow(*this, db, *entry, nullptr);
}

void WriteAuditRow(CDatabaseIF& server, DbConnection* db, AuditCategory category, const AuditEntry& entry) {
  // An index that names no category counts as off.
  const LogCategory* found = FindLogCategory(category);
  if (found != nullptr) WriteRow(server, db, entry, found);
}

void WriteAuditRowAlways(CDatabaseIF& server, DbConnection* db, const AuditEntry& entry) {
  WriteRow(server, db, entry, nullptr);
}
