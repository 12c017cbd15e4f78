// The run-time parameters: the PARAMTR row together with the MASTER
// repository, and the start-up record of a connection.
#include <memory>
#include <string>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/database/RecordStatements.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// IMPORTFLAG bit 0 switches the importer's polling on; only the console sets
// it. The other bits are the services' hand-shake of an import.
constexpr std::int32_t kImportPollingBit = 1;

// A new PARAMTR row with every parameter of the record.
CNTStatement InsertParameters(const tag_PARAMETERINFO& info) {
  namespace paramtr = tolmira::tables::paramtr;
  return InsertStatement(paramtr::kTable, paramtr::DBNAME.name, SqlValue(field_view(info.DBNAME)),
                         CNTParamtrRecordset::kFields, info, tolmira::tables::all_but(paramtr::DBNAME));
}

// The services change nothing of an existing row but the import hand-shake
// bits of IMPORTFLAG. Every other column, and the polling bit, are the
// console's: the services hold them only as read earlier, so writing them
// back would undo a change the console made meanwhile.
CNTStatement UpdateImportHandshake(const tag_PARAMETERINFO& info) {
  return CNTStatement(L"Update PARAMTR set IMPORTFLAG = (COALESCE(IMPORTFLAG, 0) & " +
                          std::to_wstring(kImportPollingBit) + L") | CAST(? AS INTEGER) Where DBNAME = ?",
                      {info.IMPORTFLAG & ~kImportPollingBit, SqlValue(field_view(info.DBNAME))});
}

// Opens the PARAMTR row; each caller names its own failure texts.
bool OpenParameterRow(CNTParamtrRecordset& parameters, const wchar_t* openFailed,
                      const wchar_t* noRow) {
  if (!parameters.Open(CNTRecordset::staticCursor)) {
    DBManager().SetLastError(openFailed);
    return false;
  }
  if (parameters.IsEOF()) {
    DBManager().SetLastError(noRow);
    return false;
  }
  return true;
}

}  // namespace

int DB_GetParameter(long handle, tag_PARAMETERINFO* info) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CNTParamtrRecordset parameters(database.get());
  if (!OpenParameterRow(parameters, L"Failed to open parameter recordset",
                        L"No record is found in paramter table.")) {
    return 0;
  }
  *info = parameters.m_rec;
  parameters.Close();

  tag_SWREPINFO master;
  if (!DB_GetSWRepInfo(handle, L"MASTER", &master)) return 0;
  tolmira::tables::copy_fields<kSwRepFields, kParameterRepositoryFields>(master, *info);
  return 1;
}

// A record for a DBNAME that no row has becomes a new row with all its
// parameters; for an existing row only the import hand-shake is written.
int DB_SetParameter(long handle, tag_PARAMETERINFO* info) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  if (field_view(info->DBNAME).empty() || field_view(info->SWREPPATH).empty()) {
    manager.SetLastError(L"Database name or software repository path can not be empty.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CNTParamtrRecordset parameters(database.get());
  parameters.m_strFilter = CNTStatement(L"DBNAME = ?", {SqlValue(field_view(info->DBNAME))});
  if (!parameters.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(parameters.GetErrorText());
    return 0;
  }
  const bool exists = !parameters.IsEOF();
  parameters.Close();
  return manager.ExecSQL(*database, exists ? UpdateImportHandshake(*info) : InsertParameters(*info));
}

int DB_GetRunOnceAndSwRepInfo(long handle, tag_DBINFO* info) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CNTParamtrRecordset parameters(database.get());
  if (!OpenParameterRow(parameters, L"Failed to open parameter table.",
                        L"Open failed. There is no record in parameter table.")) {
    return 0;
  }
  info->RUNONCE = parameters.m_rec.RUNONCE;
  parameters.Close();

  tag_SWREPINFO first;
  if (!DB_GetSWRepInfo(handle, 1, &first)) return 0;
  copy_bounded(info->repositoryPath, field_view(first.SWREPPATH));
  return 1;
}
