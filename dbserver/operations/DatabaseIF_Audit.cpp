// The audit log's writer: the category flags of LOGOPTIONS, the preparation
// of an entry and the LOG row itself, and the helper every operation uses to
// record a change it has made.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/LogCategories.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/DbConnection.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/value.h"
#include "platform/odbc/statement/value_rows.h"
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

constexpr std::wstring_view kLogColumns =
    L"INSERT INTO LOG (CREATETIME, CLMACADD, SWPKGNAM, ACTION, USERID, ERRDESC, ERRCODE) ";

// The last-error text of a LOG row that could not be written: a table that
// cannot be written is told as when it was opened first.
std::wstring LogFailureText(const odbc::Error& error) {
  if (error.sqlstate() == odbc::sqlstate::kCharacterNotInRepertoire) return CDatabaseIF::ErrorText(error);
  return kLogFailure;
}

// The rows of WriteAuditRows whose categories are on, as many to an insert
// as ValueRows allows; throws odbc::Error.
void WriteAuditRowsNow(CDatabaseIF& server, DbConnection* db, const std::vector<CategorizedAuditEntry>& rows) {
  // The first row of LOGOPTIONS holds the flags; a missing row or a NULL
  // flag counts as off, as for a single row.
  CLogOptionsRecordset options(db);
  options.Open(Recordset::OpenType::snapshot);
  if (options.IsEOF()) return;
  std::vector<const AuditEntry*> written;
  for (const CategorizedAuditEntry& row : rows) {
    const LogCategory* category = FindLogCategory(row.category);
    if (category != nullptr && options.*category->column) written.push_back(&row.entry);
  }
  options.Close();
  const std::optional<odbc::Timestamp> now = tolmira::time::DateTime::now().to_sql();
  const odbc::Value user = LogText(server.GetCurrentUser());
  const std::vector<odbc::RowValueKind> kinds(3, odbc::RowValueKind::text);
  const std::size_t rowsPerInsert = odbc::ValueRows::max_rows(db->GetEngine(), kinds.size());
  for (std::size_t first = 0; first < written.size(); first += rowsPerInsert) {
    const std::size_t count = std::min(rowsPerInsert, written.size() - first);
    odbc::ValueRows entries(db->GetEngine(), kinds);
    for (std::size_t i = first; i < first + count; ++i) {
      entries.add({LogText(written[i]->mac), LogText(written[i]->package), LogText(written[i]->action)});
    }
    // The time, the user, no error text and error 0 are every row's, bound
    // once; the rest is a row's own.
    std::vector<odbc::Value> values{now, user, odbc::Value(), std::int32_t{0}};
    entries.append_parameters(values);
    db->ExecuteSQL(std::wstring(kLogColumns) + L"SELECT ?, column1, column2, column3, ?, ?, ? FROM " +
                       entries.source() + L" AS v",
                   values);
  }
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
  std::wstring sql = std::wstring(kLogColumns) + L"SELECT ?, ?, ?, ?, ?, ?, ?";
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
    server.SetLastErrorText(LogFailureText(error));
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

void WriteAuditRows(CDatabaseIF& server, DbConnection* db, const std::vector<CategorizedAuditEntry>& rows) {
  if (rows.empty() || db == nullptr) return;
  // Inside a transaction a failed insert is undone alone (psqlodbc's
  // statement rollback; SQLite's statement), and the changes stand.
  try {
    WriteAuditRowsNow(server, db, rows);
  } catch (const odbc::Error& error) {
    server.SetLastErrorText(LogFailureText(error));
  }
}

void WriteAuditRowAlways(CDatabaseIF& server, DbConnection* db, const AuditEntry& entry) {
  WriteRow(server, db, entry, nullptr);
}
