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
namespace paramtr = tolmira::tables::paramtr;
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

  // A preference of any of the kinds above.
  void Set(std::int32_t& column, std::int32_t value, unsigned name, Shown shown) { Number(column, value, name, shown); }
  void Set(std::wstring& column, const std::wstring& value, unsigned name, Shown) { Secret(column, value, name); }
  void Set(DateTime& column, const DateTime& value, unsigned name, Shown) { TimeOfDay(column, value, name); }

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

// A preference the console edits: its column, the string id of its name
// and, for a number, how its change text shows it. A text is a secret (an
// SNMP community) and a date a time of day.
struct Preference {
  tolmira::tables::Column column;
  unsigned name;
  Shown shown = Shown::number;
};

// In the order in which the preferences are shown.
constexpr Preference kPreferences[] = {
    {paramtr::POLLINTR, 11, Shown::seconds},   {paramtr::POLLINTP, 12, Shown::seconds},
    {paramtr::UPDTHRD, 13},                    {paramtr::AUTOREFRESH, 14},
    {paramtr::WOLDELAY, 95},                   {paramtr::NEXTBOOT, 96, Shown::switched},
    {paramtr::DEFIMAGE, 97, Shown::switched},  {paramtr::CLIENTSEC, 99, Shown::switched},
    {paramtr::SWCOMPRESS, 100, Shown::switched}, {paramtr::WOLMAXRTRY, 113},
    {paramtr::IMPORTFLAG, 117, Shown::switched}, {paramtr::IMPTPOLL, 118},
    {paramtr::SNMPQRYRTRY, 115},               {paramtr::SNMPQRYTIMEOUT, 116},
    {paramtr::SNMPGETCMNT, 125},               {paramtr::SNMPSETCMNT, 126},
    {paramtr::IMMDRECONCILE, 119, Shown::switched}, {paramtr::RECONCILETIME, 120},
    {paramtr::CLINFOTIMEOUT, 124},             {paramtr::IPWALKTIMEOUT, 127},
};

// Sets the edited row from the record; the change texts come in the order
// in which the preferences are shown.
void ApplyParameters(CParamtrRecordset& row, const PARAMTRINFO& params, PreferenceChanges& changes) {
  // The row's key: an empty name leaves it as it is.
  if (!params.DBNAME.empty()) row.m_DBNAME = params.DBNAME;
  row.m_RUNONCE = params.RUNONCE;
  for (const Preference& preference : kPreferences) {
    tolmira::tables::for_each_column_pair(
        kParamtrRecordsetFields, row, kParamtrInfoFields, params,
        [&]<class Field>(const tolmira::tables::Column& column, Field& field, const Field& value)
          requires requires { changes.Set(field, value, preference.name, preference.shown); }
        {
          if (column.name == preference.column.name) changes.Set(field, value, preference.name, preference.shown);
        });
  }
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
  tolmira::tables::copy_fields<kParamtrRecordsetFields, kParamtrInfoFields>(row, *out);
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
