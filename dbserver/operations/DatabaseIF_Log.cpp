// The log options the console reads and sets (which categories of change the
// audit log records), and the first-run flag.
#include <string>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/LogCategories.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// String-table ids; the open, update and no-record texts (78 to 80) take the table name as their
// argument.
constexpr unsigned kInvalidLogOptionsPointer = 104;
constexpr unsigned kNotAnAdministrator = 65;
constexpr unsigned kFailedToOpen = 78;
constexpr unsigned kNotUpdatable = 79;
constexpr unsigned kNoRecord = 80;
constexpr unsigned kChangedLogConfiguration = 29;

constexpr const wchar_t* kLogOptionsTable = L"LOGOPTIONS";

}  // namespace

// Copies every category of kLogCategories from the current row of LOGOPTIONS into the caller's
// struct through member pointers, so a category added there is read here and written by
// SetLogOptions alike. An empty table is an error, not all options off.
BOOL CDatabaseIF::GetLogOptions(DbConnection* db, LOGOPTIONSINFO* options) {
  if (options == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidLogOptionsPointer));
    return FALSE;
  }
  CLogOptionsRecordset logOptions(db);
  if (!OpenRecordset(logOptions, Recordset::OpenType::snapshot, FormatServerString(kFailedToOpen, kLogOptionsTable))) {
    return FALSE;
  }
  if (logOptions.IsEOF()) {
    SetLastErrorText(FormatServerString(kNoRecord, kLogOptionsTable));
    return FALSE;
  }
  // Any nonzero stored value reads as TRUE; a stored 2, for example, gives TRUE.
  for (const LogCategory& category : kLogCategories) {
    options->*category.option = logOptions.*category.column ? TRUE : FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::SetLogOptions(DbConnection* db, const LOGOPTIONSINFO* options) {
  if (options == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidLogOptionsPointer));
    return FALSE;
  }
  // Only an administrator passes; no right index is consulted.
  if (!IsAdministrator(db)) {
    SetLastErrorText(FormatServerString(kNotAnAdministrator, GetCurrentUser()));
    return FALSE;
  }
  CLogOptionsRecordset logOptions(db);
  // A dynaset, because the row is edited in place; the table must allow both update and append,
  // even when a row already exists.
  if (!OpenRecordset(logOptions, Recordset::OpenType::dynaset, FormatServerString(kFailedToOpen, kLogOptionsTable))) {
    return FALSE;
  }
  if (!logOptions.CanUpdate() || !logOptions.CanAppend()) {
    SetLastErrorText(FormatServerString(kNotUpdatable, kLogOptionsTable));
    return FALSE;
  }
  try {
    // With no row yet, a new one is added, so the first save creates the options row.
    if (logOptions.IsEOF()) {
      logOptions.AddNew();
    } else {
      logOptions.Edit();
    }
    logOptions.m_DBNAME = L"Tolmira";
    for (const LogCategory& category : kLogCategories) {
      logOptions.*category.column = options->*category.option ? TRUE : FALSE;
    }
    // An error thrown before or by Update stores no flag and skips the audit row.
    logOptions.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  // Asked after the new flags are stored: switching the category on logs
  // this change, switching it off does not.
  WriteAuditRow(*this, db, kLogLogConfig, {std::wstring(LoadServerString(kChangedLogConfiguration))});
  return TRUE;
}

// Checks no user and writes no audit row; the parameter table must already hold a row, and only
// the current one is edited.
BOOL CDatabaseIF::SetRunOnce(DbConnection* db, BOOL runOnce) {
  CParamtrRecordset parameters(db);
  if (!OpenRecordset(parameters, Recordset::OpenType::dynaset, L"Failed to open parameter table.")) return FALSE;
  if (parameters.IsEOF()) {
    SetLastErrorText(L"Open failed. There is no record in parameter table.");
    return FALSE;
  }
  try {
    parameters.Edit();
    parameters.m_RUNONCE = runOnce ? TRUE : FALSE;
    parameters.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}
