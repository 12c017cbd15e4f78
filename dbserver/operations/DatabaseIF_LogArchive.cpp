// Purging and archiving the audit log. The archive is a text file of the
// rows of a time range, written before exactly those rows leave LOG.
//
// The archive file: 8-bit text (UTF-8, no byte-order mark), lines ending in
// CR LF, fields joined by the caller's separator and never quoted:
//   the seven column labels, then CR LF;
//   for each row, oldest first, CR LF and then CREATETIME
//   ("%m/%d/%y %I:%M:%S %p"), CLMACADD, SWPKGNAM, ACTION, USERID, ERRCODE and,
//   only when there is one, ERRDESC.
// So the labels are followed by an empty line and the last row has no line end.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/fs/files/fd_io.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_map.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
namespace fs = tolmira::fs;
using tolmira::time::DateTime;

namespace {

// The right index of ARCHIVELOG.
constexpr int kArchiveLogRight = 14;

// String-table texts.
constexpr unsigned kArchivedLog = 48;
constexpr unsigned kNoFile = 49;
constexpr unsigned kStartInvalid = 50;
constexpr unsigned kEndInvalid = 51;
constexpr unsigned kStartAfterEnd = 52;
constexpr unsigned kFirstLabel = 53;  // "CREATE TIME"; 54 to 59 follow in column order
constexpr unsigned kLabelCount = 7;
constexpr unsigned kCannotWrite = 60;
constexpr unsigned kNoArchiveRight = 64;
constexpr unsigned kEndEmpty = 81;

constexpr std::wstring_view kLineEnd = L"\r\n";
constexpr std::wstring_view kRowTimeFormat = L"%m/%d/%y %I:%M:%S %p";
// How the audit text shows the bounds of an archive.
constexpr std::wstring_view kAuditTimeFormat = L"%m/%d/%Y %I:%M:%S %p";

// Rows deleted by one statement after an archive.
constexpr std::size_t kDeleteBatch = 200;

// A missing date argument counts as a null date.
DateTime DateOrNull(const DateTime* when) { return when != nullptr ? *when : DateTime::null(); }

bool IsNull(const DateTime& when) { return when.status() == DateTime::Status::null; }

// The string-table id of the refusal of a range, or 0 when it is usable.
// Only a purge needs an end.
unsigned RangeRefusal(const DateTime& from, const DateTime& to, bool endRequired) {
  if (!IsNull(from) && !from.is_valid()) return kStartInvalid;
  if (endRequired && IsNull(to)) return kEndEmpty;
  if (!IsNull(to) && !to.is_valid()) return kEndInvalid;
  if (!IsNull(from) && !IsNull(to) && from > to) return kStartAfterEnd;
  return 0;
}

odbc::Value DateValue(const DateTime& when) { return odbc::Value(when.to_sql()); }

// The CREATETIME condition of a range; either bound may be null (both null:
// no condition).
SqlCondition RangeCondition(const DateTime& from, const DateTime& to) {
  if (!IsNull(from) && !IsNull(to)) return {L"CREATETIME BETWEEN ? AND ?", {DateValue(from), DateValue(to)}};
  if (!IsNull(from)) return {L"CREATETIME >= ?", {DateValue(from)}};
  if (!IsNull(to)) return {L"CREATETIME <= ?", {DateValue(to)}};
  return {};
}

std::wstring ArchiveHeader(std::wstring_view separator) {
  std::wstring header;
  for (unsigned label = 0; label < kLabelCount; ++label) {
    if (label != 0) header += separator;
    header += LoadServerString(kFirstLabel + label);
  }
  header += kLineEnd;
  return header;
}

void AppendArchiveRow(std::wstring& text, const CLogRecordset& row, std::wstring_view separator) {
  text += kLineEnd;
  text += row.m_CREATETIME.format(kRowTimeFormat);
  for (const std::wstring* field : {&row.m_CLMACADD, &row.m_SWPKGNAM, &row.m_ACTION, &row.m_USERID}) {
    text += separator;
    text += *field;
  }
  // Every row has the header's seven fields: an empty error text is an
  // empty last field.
  text += separator;
  text += std::to_wstring(row.m_ERRCODE);
  text += separator;
  text += row.m_ERRDESC;
}

// Deletes the LOG rows of the given numbers, in one transaction.
void DeleteLogRows(DbConnection* db, const std::vector<std::int32_t>& transactionIds) {
  odbc::Transaction transaction(db->GetConnection());
  for (std::size_t start = 0; start < transactionIds.size(); start += kDeleteBatch) {
    const std::size_t end = std::min(start + kDeleteBatch, transactionIds.size());
    std::wstring sql = L"DELETE FROM LOG WHERE TRANSID IN (";
    std::vector<odbc::Value> parameters;
    for (std::size_t i = start; i < end; ++i) {
      sql += i == start ? L"?" : L", ?";
      parameters.emplace_back(transactionIds[i]);
    }
    sql += L")";
    db->ExecuteSQL(sql, parameters);
  }
  transaction.commit();
}

std::wstring SystemMessage(int error) { return tolmira::text::widen(std::strerror(error)); }

}  // namespace

BOOL CDatabaseIF::DeleteLogEntries(DbConnection* db, const DateTime* from, const DateTime* to) {
  // Purging the audit log asks for the same right as archiving it.
  if (!IsAdministrator(db) && !CheckRight(db, kArchiveLogRight)) {
    SetLastErrorText(FormatServerString(kNoArchiveRight, GetCurrentUser()));
    return FALSE;
  }
  const DateTime start = DateOrNull(from);
  const DateTime end = DateOrNull(to);
  if (const unsigned refusal = RangeRefusal(start, end, true)) {
    SetLastErrorText(LoadServerString(refusal));
    return FALSE;
  }
  // Without a start, everything strictly before the end; else both bounds included.
  const SqlCondition condition =
      IsNull(start) ? SqlCondition{L"CREATETIME < ?", {DateValue(end)}} : RangeCondition(start, end);
  try {
    odbc::Transaction transaction(db->GetConnection());
    db->ExecuteSQL(L"DELETE FROM LOG WHERE " + condition.text, condition.parameters);
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::ArchiveLog(DbConnection* db, const std::wstring* fileName, const std::wstring* separator,
                             const DateTime* from, const DateTime* to) {
  if (!IsAdministrator(db) && !CheckRight(db, kArchiveLogRight)) {
    SetLastErrorText(FormatServerString(kNoArchiveRight, GetCurrentUser()));
    return FALSE;
  }
  if (fileName == nullptr) {
    SetLastErrorText(LoadServerString(kNoFile));
    return FALSE;
  }
  if (separator == nullptr) {
    SetLastErrorText(L"No separator has been supplied");
    return FALSE;
  }

  // A read-only archive of an earlier run is overwritten all the same.
  const fs::Result<DWORD> attributes = fs::attributes(*fileName);
  if (attributes.ok() && (*attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    fs::set_attributes(*fileName, FILE_ATTRIBUTE_NORMAL);
  }
  const fs::Result<std::filesystem::path> path = fs::map_path(*fileName);
  fs::UniqueFd file;
  if (path.ok()) file = fs::UniqueFd(::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) {
    SetLastErrorText(FormatServerString(kCannotWrite, *fileName));
    return FALSE;
  }

  // Date errors leave the file created and empty.
  const DateTime start = DateOrNull(from);
  const DateTime end = DateOrNull(to);
  if (const unsigned refusal = RangeRefusal(start, end, false)) {
    SetLastErrorText(LoadServerString(refusal));
    return FALSE;
  }
  const SqlCondition condition = RangeCondition(start, end);

  // The rows written to the file are the rows deleted afterwards: a row
  // that arrives in the range meanwhile stays in LOG for the next archive.
  std::vector<std::int32_t> archived;
  try {
    CLogRecordset log(db);
    log.SetFilter(condition);
    log.m_strSort = L"CREATETIME, TRANSID";
    log.Open(Recordset::OpenType::snapshot);
    std::wstring content = ArchiveHeader(*separator);
    for (; !log.IsEOF(); log.MoveNext()) {
      AppendArchiveRow(content, log, *separator);
      archived.push_back(log.m_TRANSID);
    }
    if (const int error = fs::write_all(file.get(), tolmira::text::narrow(content))) {
      SetLastErrorText(L"Failed to write \"" + *fileName + L"\": " + SystemMessage(error));
      return FALSE;
    }
    if (const int error = file.close()) {
      SetLastErrorText(L"Failed to write \"" + *fileName + L"\": " + SystemMessage(error));
      return FALSE;
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }

  try {
    DeleteLogRows(db, archived);
  } catch (const odbc::Error& error) {
    // The rows stay in LOG, and no audit row claims they were archived.
    SetLastErrorText(error);
    return FALSE;
  }
  // An open bound reads as the time of the archive.
  const DateTime now = DateTime::now();
  WriteAuditRow(*this, db, kLogLogArch,
                {FormatServerString(kArchivedLog, (IsNull(start) ? now : start).format(kAuditTimeFormat),
                                    (IsNull(end) ? now : end).format(kAuditTimeFormat), *fileName)});
  return TRUE;
}
