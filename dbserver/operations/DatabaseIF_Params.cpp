// The run-time parameters: the single PARAMTR row, read for the console and
// the login, and written from the console's preferences with one audit row
// per preference that really changed.
#include <string>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;

namespace {

constexpr std::wstring_view kNotOpen = L"Parameter recordset is not open.";
constexpr std::wstring_view kNoRow = L"No record is found in paramter table.";

// String-table ids of the change texts.
constexpr unsigned kChangedPreference = 10;  // Changed preference "%s" from "%s" to "%s"
constexpr unsigned kDisable = 101;
constexpr unsigned kEnable = 102;

// What stands for a secret setting's values in its change text.
constexpr std::wstring_view kHiddenValue = L"********";

// How a numeric preference appears in its change text.
enum class Shown {
  number,    // old and new value in decimal
  seconds,   // milliseconds in the row, whole seconds in the text
  switched,  // the id's own text with "Enable" or "Disable", no old value
};

// Puts each new value into the row being edited and, when the row's value
// changes by it, keeps that preference's change text.
class PreferenceChanges {
 public:
  explicit PreferenceChanges(CParamtrRecordset& row) : row_(row) {}

  void Number(std::int32_t& column, std::int32_t value, unsigned name, Shown shown) {
    const std::int32_t old = column;
    column = value;
    if (!row_.IsFieldDirty(&column)) return;
    switch (shown) {
      case Shown::number:
        Changed(name, std::to_wstring(old), std::to_wstring(value));
        break;
      case Shown::seconds:
        Changed(name, std::to_wstring(old / 1000), std::to_wstring(value / 1000));
        break;
      case Shown::switched:
        texts_.push_back(FormatServerString(name, LoadServerString(value != 0 ? kEnable : kDisable)));
        break;
    }
  }

  // A secret text (an SNMP community): the change is recorded, its values
  // are not. An empty text is stored as NULL.
  void Secret(std::wstring& column, const std::wstring& value, unsigned name) {
    SetText(column, value);
    if (row_.IsFieldDirty(&column)) Changed(name, kHiddenValue, kHiddenValue);
  }

  // A time of day, shown as hours, minutes and seconds.
  void TimeOfDay(DateTime& column, const DateTime& value, unsigned name) {
    const DateTime old = column;
    column = value;
    if (row_.IsFieldDirty(&column)) Changed(name, old.format(L"%H:%M:%S"), value.format(L"%H:%M:%S"));
  }

  const std::vector<std::wstring>& texts() const { return texts_; }

 private:
  void SetText(std::wstring& column, const std::wstring& value) {
    if (value.empty()) {
      row_.SetFieldNull(&column);
    } else {
      column = value;
    }
  }

  void Changed(unsigned name, std::wstring_view old, std::wstring_view value) {
    texts_.push_back(FormatServerString(kChangedPreference, LoadServerString(name), old, value));
  }

  CParamtrRecordset& row_;
  std::vector<std::wstring> texts_;
};

// Sets the edited row from the record; the change texts come in the order
// in which the preferences are shown.
void ApplyParameters(CParamtrRecordset& row, const PARAMTRINFO& params, PreferenceChanges& changes) {
  // The row's key: an empty name leaves it as it is.
  if (!params.DBNAME.empty()) row.m_DBNAME = params.DBNAME;
  row.m_RUNONCE = params.RUNONCE;
  changes.Number(row.m_POLLINTR, params.POLLINTR, 11, Shown::seconds);
  changes.Number(row.m_POLLINTP, params.POLLINTP, 12, Shown::seconds);
  changes.Number(row.m_UPDTHRD, params.UPDTHRD, 13, Shown::number);
  changes.Number(row.m_AUTOREFRESH, params.AUTOREFRESH, 14, Shown::number);
  changes.Number(row.m_WOLDELAY, params.WOLDELAY, 95, Shown::number);
  changes.Number(row.m_NEXTBOOT, params.NEXTBOOT, 96, Shown::switched);
  changes.Number(row.m_DEFIMAGE, params.DEFIMAGE, 97, Shown::switched);
  changes.Number(row.m_CLIENTSEC, params.CLIENTSEC, 99, Shown::switched);
  changes.Number(row.m_SWCOMPRESS, params.SWCOMPRESS, 100, Shown::switched);
  changes.Number(row.m_WOLMAXRTRY, params.WOLMAXRTRY, 113, Shown::number);
  changes.Number(row.m_IMPORTFLAG, params.IMPORTFLAG, 117, Shown::switched);
  changes.Number(row.m_IMPTPOLL, params.IMPTPOLL, 118, Shown::number);
  changes.Number(row.m_SNMPQRYRTRY, params.SNMPQRYRTRY, 115, Shown::number);
  changes.Number(row.m_SNMPQRYTIMEOUT, params.SNMPQRYTIMEOUT, 116, Shown::number);
  changes.Secret(row.m_SNMPGETCMNT, params.SNMPGETCMNT, 125);
  changes.Secret(row.m_SNMPSETCMNT, params.SNMPSETCMNT, 126);
  changes.Number(row.m_IMMDRECONCILE, params.IMMDRECONCILE, 119, Shown::switched);
  changes.TimeOfDay(row.m_RECONCILETIME, params.RECONCILETIME, 120);
  changes.Number(row.m_CLINFOTIMEOUT, params.CLINFOTIMEOUT, 124, Shown::number);
  changes.Number(row.m_IPWALKTIMEOUT, params.IPWALKTIMEOUT, 127, Shown::number);
}

}  // namespace

BOOL CDatabaseIF::ReadParameters(DbConnection* db, PARAMTRINFO* out) {
  if (out == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  CParamtrRecordset row(db);
  if (!OpenRecordset(row, Recordset::OpenType::snapshot, kNotOpen)) return FALSE;
  if (row.IsEOF()) {
    SetLastErrorText(kNoRow);
    return FALSE;
  }
  tolmira::tables::copy_fields(kParamtrRecordsetFields, row, kParamtrInfoFields, *out);
  return TRUE;
}

BOOL CDatabaseIF::GetParameters(DbConnection* db, PARAMTRINFO** params) {
  if (params == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // The address is handed out first: a failed read leaves the caller with
  // the record as it was.
  *params = &g_Parameters;
  return ReadParameters(db, &g_Parameters);
}

BOOL CDatabaseIF::SetParameters(DbConnection* db, const PARAMTRINFO* params) {
  if (params == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  CParamtrRecordset row(db);
  if (!OpenRecordset(row, Recordset::OpenType::dynaset, kNotOpen)) return FALSE;
  if (row.IsEOF()) {
    SetLastErrorText(kNoRow);
    return FALSE;
  }
  if (!row.CanUpdate()) {
    SetLastErrorText(L"Parameter recordset is not updatable.");
    return FALSE;
  }
  PreferenceChanges changes(row);
  try {
    row.Edit();
    ApplyParameters(row, *params, changes);
    row.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  if (!changes.texts().empty() && IsLogOptionOn(db, kLogParameters)) {
    for (const std::wstring& text : changes.texts()) WriteAuditRowAlways(*this, db, {text});
  }
  return TRUE;
}
