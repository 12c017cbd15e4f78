// The software repositories (SWREPS) and the rule that gives a client its
// repository.
#include <memory>
#include <new>
#include <string>

#include "common/backslashes.h"
#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/database/RecordStatements.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// A client is served by the repository of its subnet's row; by MASTER when
// that row names no repository (NULL or 0) or when the client has no subnet
// (NULL or empty), whether or not SUBNET has rows. A client whose subnet has
// no SUBNET row has no repository.
constexpr const wchar_t* kClientRepositorySelect =
    L"Select SWREPS.SWREPID,SWREPNAME,SWREPPATH,SWREPUSR,SWREPPWD,FTPPATH,FTPUSR,FTPPWD From CLIENTS "
    L"Left Join SUBNET On CLIENTS.SUBNET = SUBNET.SUBNET "
    L"Join SWREPS On (SUBNET.SWREPID = SWREPS.SWREPID) "
    L"Or (SUBNET.SUBNET is not null And (SUBNET.SWREPID is null Or SUBNET.SWREPID = 0) "
    L"And SWREPS.SWREPNAME = 'MASTER') "
    L"Or ((CLIENTS.SUBNET is null Or CLIENTS.SUBNET = '') And SWREPS.SWREPNAME = 'MASTER') "
    L"Where CLIENTS.CLMACADD = ?";

// Reads the first repository of the recordset, opened with its filter or on
// the statement, into the record; the path gets its trailing backslash.
int ReadSWRep(long handle, tag_SWREPINFO* info, const CNTStatement& filter, const CNTStatement* statement = nullptr) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"Invalid SWREPINFO structure pointer");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CNTSwRepsRecordset repositories(database.get());
  repositories.m_strFilter = filter;
  const int opened = statement != nullptr ? repositories.Open(CNTRecordset::staticCursor, *statement)
                                          : repositories.Open(CNTRecordset::staticCursor);
  if (!opened) {
    manager.SetLastError(repositories.GetErrorText());
    return 0;
  }
  *info = tag_SWREPINFO{};
  if (repositories.IsEOF()) {
    manager.SetLastError(L"No record is found in SWREPS table");
    return 0;
  }
  *info = repositories.m_rec;
  copy_bounded(info->SWREPPATH, std::wstring_view(WithTrailingBackslash(field_view(info->SWREPPATH))));
  return 1;
}

// Copies at most count repositories, as stored, into the array; 1 or 0.
int CopySWReps(CNTDatabase& database, int count, tag_SWREPINFO* list) {
  CNTSwRepsRecordset repositories(&database);
  repositories.m_strSort = L"SWREPID";
  if (!repositories.Open(CNTRecordset::staticCursor)) {
    DBManager().SetLastError(repositories.GetErrorText());
    return 0;
  }
  for (int i = 0; i < count && !repositories.IsEOF(); ++i) {
    list[i] = repositories.m_rec;
    repositories.MoveNext();
  }
  return 1;
}

}  // namespace

int DB_NumOfSWReps(long handle) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;
  CNTRecordset count(database.get());
  if (!count.Open(CNTRecordset::staticCursor, L"Select Count(*) as SWREPCOUNT from SWREPS")) {
    manager.SetLastError(count.GetErrorText());
    return -1;
  }
  std::wstring text;
  if (count.IsEOF() || !count.GetFieldValue(L"SWREPCOUNT", text)) return 0;
  return NumberFromText(text);
}

int DB_GetSWRepInfo(long handle, int swRepId, tag_SWREPINFO* info) {
  return ReadSWRep(handle, info, CNTStatement(L"SWREPID = ?", {swRepId}));
}

int DB_GetSWRepInfo(long handle, const wchar_t* swRepName, tag_SWREPINFO* info) {
  return ReadSWRep(handle, info, CNTStatement(L"SWREPNAME = ?", {SqlValue(swRepName != nullptr ? swRepName : L"")}));
}

int DB_GetClientSWRepInfo(long handle, const wchar_t* mac, tag_SWREPINFO* info) {
  if (mac == nullptr || *mac == L'\0') {
    DBManager().SetLastError(L"MAC Address is empty");
    return 0;
  }
  const CNTStatement statement(kClientRepositorySelect, {SqlValue(mac)});
  return ReadSWRep(handle, info, {}, &statement);
}

int DB_GetSWRepList(long handle, int* count, tag_SWREPINFO** list) {
  CDBManager& manager = DBManager();
  if (list == nullptr || count == nullptr) {
    manager.SetLastError(L"Invalid pointer of pointer");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  *count = DB_NumOfSWReps(handle);
  if (*count < 0) {
    manager.SetLastError(L"Fail to open SWREPS recordset");
    return 0;
  }
  if (*count == 0) {
    manager.SetLastError(L"No software repository found");
    return 1;
  }
  *list = new (std::nothrow) tag_SWREPINFO[static_cast<std::size_t>(*count)];
  if (*list == nullptr) {
    manager.SetLastError(L"Unable to allocate SWREPINFO array");
    return 0;
  }
  return CopySWReps(*database, *count, *list);
}

int DB_GetSWRepListEx(long handle, int count, tag_SWREPINFO** list) {
  CDBManager& manager = DBManager();
  if (list == nullptr || *list == nullptr) {
    manager.SetLastError(L"Invalid pointer of pointer");
    return 0;
  }
  if (count <= 0) {
    manager.SetLastError(L"No Software repository exist");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  return CopySWReps(*database, count, *list);
}

// Finds the row by id and name as far as the record gives them; writes the
// record into it, or inserts it (the id left to the database).
int DB_UpdateSWRep(long handle, tag_SWREPINFO* info) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"Invalid SWREPINFO structure pointer passed.");
    return 0;
  }
  const std::wstring_view name = field_view(info->SWREPNAME);
  if (info->SWREPID <= 0 && name.empty()) {
    manager.SetLastError(L"Index number and software repository name are empty.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;

  CNTStatement filter;
  if (info->SWREPID > 0) filter.Append(L"SWREPID = ").AppendValue(info->SWREPID);
  if (!name.empty()) filter.Append(filter.IsEmpty() ? L"" : L" And ").Append(L"SWREPNAME = ").AppendValue(name);
  CNTSwRepsRecordset repositories(database.get());
  repositories.m_strFilter = filter;
  if (!repositories.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(repositories.GetErrorText());
    return 0;
  }
  const bool exists = !repositories.IsEOF();
  repositories.Close();

  namespace swreps = tolmira::tables::swreps;
  constexpr auto kWritten = tolmira::tables::all_but(swreps::SWREPID, swreps::SWREPNAME);
  CNTStatement sql;
  if (exists) {
    // A record that names the row by its id alone keeps the stored name.
    CNTStatement assignments;
    if (!name.empty()) assignments.Append(L", SWREPNAME = ").AppendValue(name);
    sql = UpdateStatement(swreps::kTable, assignments, kSwRepFields, *info, kWritten, filter);
  } else {
    sql = InsertStatement(swreps::kTable, swreps::SWREPNAME.name, name, kSwRepFields, *info, kWritten);
  }
  return manager.ExecSQL(*database, sql);
}
