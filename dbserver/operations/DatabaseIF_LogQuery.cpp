// Reading the audit log: the console's log report (by time, user and
// client) and the time span the log covers.
#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/PlainRecordset.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/value_text.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;

namespace {

// ERRCODE of a row whose own ERRDESC explains the failure.
constexpr std::int32_t kOwnErrorText = 9999;

// String-table texts.
constexpr unsigned kInvalidRangePointer = 103;
constexpr unsigned kNoRecordFound = 105;

// The first year a report may start or end in.
constexpr int kFirstYear = 1900;

// The refusal of a report bound, or nullptr when the bound is usable (a null
// date is no bound).
const wchar_t* BoundRefusal(const DateTime& bound, const wchar_t* invalid, const wchar_t* tooEarly) {
  if (bound.status() == DateTime::Status::null) return nullptr;
  if (!bound.is_valid()) return invalid;
  return bound.year() < kFirstYear ? tooEarly : nullptr;
}

// Joins one more condition to a filter with " and ".
void AddCondition(SqlCondition& filter, std::wstring_view condition, odbc::Value value) {
  if (!filter.text.empty()) filter.text += L" and ";
  filter.text += condition;
  filter.parameters.push_back(std::move(value));
}

odbc::Value DateValue(const DateTime& when) { return odbc::Value(when.to_sql()); }

// A date column as the plain recordset reads it; a null date for NULL or
// a text that is no date.
DateTime ReadDate(const CPlainRecordset& set, std::size_t column) {
  if (set.IsFieldNullAt(column)) return DateTime::null();
  const std::optional<odbc::Timestamp> when = odbc::parse_timestamp(set.GetFieldValue(column));
  return when ? DateTime::from_sql(*when) : DateTime::null();
}

}  // namespace

BOOL CDatabaseIF::GetLogEntryList(DbConnection* db, const LOGREPORTINFO* query, std::list<LOGENTRYINFO>** list) {
  if (!IsAdministrator(db) && !CanReport(db)) return FALSE;
  if (query == nullptr || list == nullptr) {
    SetLastErrorText(L"Invalid pinfo pointer.");
    return FALSE;
  }
  if (const wchar_t* refusal =
          BoundRefusal(query->STARTTIME, L"Given time is invalid.", L"Start year should be greater than 1899.")) {
    SetLastErrorText(refusal);
    return FALSE;
  }
  if (const wchar_t* refusal =
          BoundRefusal(query->ENDTIME, L"Invalid date.", L"Ending year must be greater than 1899.")) {
    SetLastErrorText(refusal);
    return FALSE;
  }
  g_LogEntryList.clear();

  // A start after the end is allowed: it selects nothing.
  SqlCondition filter;
  if (!query->CLMACADD.empty()) AddCondition(filter, L"CLMACADD = ?", query->CLMACADD);
  if (!query->USERID.empty()) AddCondition(filter, L"userid = ?", query->USERID);
  if (query->STARTTIME.is_valid()) AddCondition(filter, L"createtime >= ?", DateValue(query->STARTTIME));
  if (query->ENDTIME.is_valid()) AddCondition(filter, L"createtime <= ?", DateValue(query->ENDTIME));

  CqryLogWithErrDescRecordset log(db);
  log.SetFilter(filter);
  log.m_strSort = L"CREATETIME, USERID, TRANSID";
  if (!OpenRecordset(log, Recordset::OpenType::snapshot, L" Failed to open Log recordset.")) return FALSE;

  BOOL result = TRUE;
  try {
    for (; result && !log.IsEOF(); log.MoveNext()) {
      LOGENTRYINFO entry;
      entry.CREATETIME = log.m_CREATETIME;
      entry.CLMACADD = log.m_CLMACADD;
      entry.ACTION = log.m_ACTION;
      entry.SWPKGNAM = log.m_SWPKGNAM;
      entry.USERID = log.m_USERID;
      entry.ERRCODE = log.m_ERRCODE;
      entry.ERRDESC = log.m_ERRCODE == kOwnErrorText ? log.m_ERRDESC : log.m_ERRSDESC;
      if (!entry.CLMACADD.empty()) {
        // A client that is gone reads as "Deleted", without an address.
        CLIENTINFO client;
        result = GetClientInfo(db, &entry.CLMACADD, &client);
        if (result) {
          entry.CLNAME = client.CLNAME;
          if (!tolmira::text::iequals(client.CLNAME, L"Deleted")) entry.IPADDR = client.IPADDR;
        }
      }
      // The row of a failed look-up is kept; the walk stops after it.
      g_LogEntryList.push_back(std::move(entry));
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_LogEntryList;
  return result;
}

BOOL CDatabaseIF::GetLogTimeRange(DbConnection* db, DateTime* first, DateTime* last) {
  if (first == nullptr || last == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidRangePointer));
    return FALSE;
  }
  try {
    CPlainRecordset range(db);
    range.Open(Recordset::OpenType::snapshot, L"SELECT MIN(CREATETIME), MAX(CREATETIME) FROM LOG", Recordset::readOnly);
    const DateTime oldest = range.IsEOF() ? DateTime::null() : ReadDate(range, 0);
    if (oldest.status() == DateTime::Status::null) {
      SetLastErrorText(LoadServerString(kNoRecordFound));
      return FALSE;
    }
    *first = oldest;
    *last = ReadDate(range, 1);
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}
