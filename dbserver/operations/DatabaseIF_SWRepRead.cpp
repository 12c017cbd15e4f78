// Reading one software repository.
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/SWRepRows.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

BOOL CDatabaseIF::GetSWRepByName(DbConnection* db, const std::wstring* name, SWREPINFO** info) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid SWREPINFO structure pointer");
    return FALSE;
  }
  *info = &g_SWRepInfo;
  // Every caller gets *info pointing at the one shared g_SWRepInfo, even when the name is null,
  // and each later call overwrites that record.
  if (name == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  return GetSWRep(db, {L"SWREPNAME = ?", {*name}}, &g_SWRepInfo);
}

BOOL CDatabaseIF::GetSWRep(DbConnection* db, const SqlCondition& condition, SWREPINFO* info) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid SWREPINFO structure pointer");
    return FALSE;
  }
  CSWRepRecordset repositories(db);
  repositories.SetFilter(condition);
  try {
    repositories.Open(Recordset::OpenType::snapshot);
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  // Open can return without throwing yet leave the recordset closed, so that case gets its own
  // text.
  if (!repositories.IsOpen()) {
    SetLastErrorText(L"Fail to open SWREPS recordset");
    return FALSE;
  }
  // Only the first row matching the condition is read into *info, and any further matches are
  // ignored.
  if (repositories.IsEOF()) {
    SetLastErrorText(L"No record is found in SWREPS table");
    return FALSE;
  }
  *info = ReadSWRepRow(repositories);
  return TRUE;
}
