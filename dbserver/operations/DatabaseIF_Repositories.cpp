// Software repositories (SWREPS) and the packages placed in them (SWREPPKG):
// the master path, the lists, and adding, changing and deleting rows. The
// passwords are stored and handed out in the scrambled form the console
// gives them, and no text of an operation ever carries one.
#include <algorithm>
#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "common/backslashes.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/FieldValues.h"
#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/SWRepRows.h"
#include "dbserver/operations/StringTable.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/text/format.h"

namespace odbc = tolmira::odbc;

namespace {

// These are string-table ids; SWRepOpenFailure puts kSWRepTable's text into kFailedToOpen's
// format.
constexpr unsigned kInvalidSWRepPointer = 121;
constexpr unsigned kSWRepTable = 122;
constexpr unsigned kInvalidSWRepPkgPointer = 123;
constexpr unsigned kFailedToOpen = 78;

constexpr std::wstring_view kNoRepository = L"No record is found in SWREPS table";

// The clients of one statement's IN list.
constexpr std::size_t kClientsPerBatch = 100;

// The %s becomes one "?" per client of a batch, and a repository is reached through the SUBNET row
// of the client's subnet. Distinct removes duplicates within one batch only.
constexpr std::wstring_view kSubnetRepositories =
    L"Select Distinct A.SWREPID,A.SWREPNAME, A.SWREPPATH, A.SWREPUSR, A.SWREPPWD, A.FTPPATH, A.FTPUSR,A.FTPPWD "
    L"From SWREPS AS A, CLIENTS AS B, SUBNET AS C Where B.CLMACADD in (%s) And C.SWREPID = A.SWREPID and "
    L"b.subnet = c.subnet";
// This is the fallback for a batch whose clients reach no subnet repository. The name matches
// MASTER in any letter case through UPPER.
constexpr std::wstring_view kMasterRepository =
    L"Select A.SWREPID,A.SWREPNAME, A.SWREPPATH, A.SWREPUSR, A.SWREPPWD, A.FTPPATH, A.FTPUSR,A.FTPPWD "
    L"From SWREPS AS A Where UPPER(A.SWREPNAME) = 'MASTER'";

std::wstring SWRepOpenFailure() { return FormatServerString(kFailedToOpen, LoadServerString(kSWRepTable)); }

// Both conditions carry their value as a bound parameter, never in the SQL text. DeleteSWRep
// places the text after " Where ".
SqlCondition ById(std::int32_t swRepId) { return {L"SWREPID = ?", {swRepId}}; }
SqlCondition ByName(const std::wstring& name) { return {L"SWREPNAME = ?", {name}}; }

// The seven texts of the record into the row being added or edited.
void WriteSWRepTexts(CSWRepRecordset& row, const SWREPINFO& info) {
  // Every field but SWREPID is copied, so an edit never changes a row's id and an add takes no id
  // from the record.
  SetFieldsFrom(kSWRepRecordsetFields, row, kSWRepInfoFields, info,
                tolmira::tables::all_but(tolmira::tables::swreps::SWREPID));
}

// Runs one statement in a transaction.
void ExecuteInTransaction(DbConnection* db, const std::wstring& sql, const std::vector<odbc::Value>& parameters) {
  // Commit runs only if ExecuteSQL returns. On an exception the transaction leaves scope
  // uncommitted.
  odbc::Transaction transaction(db->GetConnection());
  db->ExecuteSQL(sql, parameters);
  transaction.commit();
}

// Appends the rows of an open query to the list, each repository once.
void AppendNewRepositories(CSWRepRecordset& rows, std::vector<std::int32_t>& added) {
  // added holds the ids listed by all earlier batches, so a repository reached by several batches
  // appears once, where it was first met.
  for (; !rows.IsEOF(); rows.MoveNext()) {
    if (std::find(added.begin(), added.end(), rows.m_SWREPID) != added.end()) continue;
    g_SWRepList.push_back(ReadSWRepRow(rows));
    added.push_back(rows.m_SWREPID);
  }
}

}  // namespace

BOOL CDatabaseIF::SetMasterRepositoryPath(DbConnection* db, const std::wstring* path) {
  if (path == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  if (path->empty()) {
    SetLastErrorText(L"Software repository path can not be empty.");
    return FALSE;
  }
  // The MASTER row when there is one, else the first repository.
  try {
    // The stored path is the given one as WithTrailingBackslash returns it.
    db->ExecuteSQL(kSetMasterPathSql, {WithTrailingBackslash(*path)});
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::GetSWRepById(DbConnection* db, std::int32_t swRepId, SWREPINFO** info) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid SWREPINFO structure pointer");
    return FALSE;
  }
  *info = &g_SWRepInfo;
  return GetSWRep(db, ById(swRepId), &g_SWRepInfo);
}

BOOL CDatabaseIF::GetSWRepList(DbConnection* db, std::list<SWREPINFO>** list) {
  // The list is cleared before the pointer check, so a refused call also empties a list handed out
  // earlier.
  g_SWRepList.clear();
  if (list == nullptr) {
    SetLastErrorText(L"Invalid list pointer");
    return FALSE;
  }
  CSWRepRecordset repositories(db);
  // Every repository is listed, without a filter or a sort.
  if (!OpenRecordset(repositories, Recordset::OpenType::snapshot, L"Error opening SWREPS recordset")) return FALSE;
  try {
    for (; !repositories.IsEOF(); repositories.MoveNext()) g_SWRepList.push_back(ReadSWRepRow(repositories));
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_SWRepList;
  return TRUE;
}

BOOL CDatabaseIF::GetClientSWRepList(DbConnection* db, const std::list<CLIENTINFO>* clients,
                                     std::list<SWREPINFO>** list) {
  g_SWRepList.clear();
  if (clients == nullptr) {
    SetLastErrorText(L"Invalid client info list pointer provided");
    return FALSE;
  }
  if (clients->empty()) {
    SetLastErrorText(L"No client info provided");
    return FALSE;
  }
  if (list == nullptr) {
    SetLastErrorText(L"Invalid list pointer");
    return FALSE;
  }
  *list = &g_SWRepList;

  std::vector<std::int32_t> added;
  // Only the last batch decides the result. For example, 250 clients make batches of 100, 100 and
  // 50. If the third batch finds neither a subnet nor a master repository, the call returns FALSE
  // although the first two batches filled the list.
  bool lastBatchFound = false;
  auto client = clients->begin();
  while (client != clients->end()) {
    std::wstring markers;
    std::vector<odbc::Value> macs;
    // A batch takes up to kClientsPerBatch clients; three clients give the markers "?,?,?".
    for (; client != clients->end() && macs.size() < kClientsPerBatch; ++client) {
      markers += macs.empty() ? L"?" : L",?";
      macs.emplace_back(client->CLMACADD);
    }
    try {
      CSWRepRecordset rows(db);
      // Reopening the same recordset on the master query replaces the empty subnet result.
      rows.Open(Recordset::OpenType::forwardOnly, tolmira::text::format(kSubnetRepositories, markers),
                Recordset::readOnly, macs);
      // A batch without any subnet repository is served by the master.
      if (rows.IsEOF()) rows.Open(Recordset::OpenType::forwardOnly, kMasterRepository, Recordset::readOnly);
      // This is read before AppendNewRepositories walks the rows to their end.
      lastBatchFound = !rows.IsEOF();
      AppendNewRepositories(rows, added);
    } catch (const odbc::Error& error) {
      SetLastErrorText(error);
      return FALSE;
    }
  }
  if (!lastBatchFound) {
    SetLastErrorText(kNoRepository);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::AddSWRep(DbConnection* db, const SWREPINFO* rep) {
  // The right check comes before the pointer check, so a non-administrator with a null pointer
  // gets the rights text.
  if (!IsAdministrator(db)) {
    SetLastErrorText(L"only administrator allow to add software repository");
    return FALSE;
  }
  if (rep == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidSWRepPointer));
    return FALSE;
  }
  // Nothing needs reading: the recordset only adds a row.
  CSWRepRecordset repositories(db);
  // The always-false filter opens a dynaset that reads no rows but can still add one.
  repositories.SetFilter(L"1 = 0");
  if (!OpenRecordset(repositories, Recordset::OpenType::dynaset, SWRepOpenFailure())) return FALSE;
  // Both failures report the same open-failure text.
  if (!repositories.CanAppend() || !repositories.CanUpdate()) {
    SetLastErrorText(SWRepOpenFailure());
    return FALSE;
  }
  try {
    repositories.AddNew();
    WriteSWRepTexts(repositories, *rep);
    repositories.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::AddSWRepPkg(DbConnection* db, const SWREPPKGINFO* entry) {
  constexpr int kDistributeRight = 3;
  // kDistributeRight is passed to CheckRight as it stands, and an administrator needs no right.
  if (!IsAdministrator(db) && !CheckRight(db, kDistributeRight)) {
    SetLastErrorText(
        L"Only Administrator or user has permission to distribute software package is allowed to distribute "
        L"software package");
    return FALSE;
  }
  if (entry == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidSWRepPkgPointer));
    return FALSE;
  }
  // SWREPID must be 1 or more; 0 and negative ids are refused.
  if (entry->SWPKGNAM.empty() || entry->SWREPID < 1) {
    SetLastErrorText(L"Software package name and software repository sequence number are required, Please provide.");
    return FALSE;
  }
  // Day 1.0 and day 2.0 stand for "no time given": the column stays NULL.
  const double day = entry->CREATETIME.day_number();
  // Any other day number, 0 included, is written to CREATETIME.
  const bool noTime = day == 1.0 || day == 2.0;
  try {
    if (noTime) {
      ExecuteInTransaction(db, L"Insert into SWREPPKG(SWPKGNAM, SWREPID) values (?, ?)",
                           {entry->SWPKGNAM, entry->SWREPID});
    } else {
      ExecuteInTransaction(db, L"Insert into SWREPPKG(SWPKGNAM, SWREPID, CREATETIME) values (?, ?, ?)",
                           {entry->SWPKGNAM, entry->SWREPID, odbc::Value(entry->CREATETIME.to_sql())});
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::ModifySWRepByName(DbConnection* db, const std::wstring* name, const SWREPINFO* info) {
  if (name == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // This method sets no refusal text of its own for a non-administrator.
  if (!IsAdministrator(db)) return FALSE;
  return ModifySWRep(db, ByName(*name), info);
}

BOOL CDatabaseIF::ModifySWRepById(DbConnection* db, std::int32_t swRepId, const SWREPINFO* info) {
  // A null info is refused in ModifySWRep, after the administrator check.
  if (!IsAdministrator(db)) return FALSE;
  return ModifySWRep(db, ById(swRepId), info);
}

BOOL CDatabaseIF::ModifySWRep(DbConnection* db, const SqlCondition& condition, const SWREPINFO* info) {
  if (info == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidSWRepPointer));
    return FALSE;
  }
  CSWRepRecordset repositories(db);
  repositories.SetFilter(condition);
  if (!OpenRecordset(repositories, Recordset::OpenType::dynaset, SWRepOpenFailure())) return FALSE;
  if (!repositories.CanUpdate()) {
    SetLastErrorText(SWRepOpenFailure());
    return FALSE;
  }
  // Updatability is checked before emptiness, so a recordset that cannot be updated reports the
  // open failure even when no row matches.
  if (repositories.IsEOF()) {
    SetLastErrorText(kNoRepository);
    return FALSE;
  }
  // Only the first matching row changes.
  try {
    repositories.Edit();
    WriteSWRepTexts(repositories, *info);
    repositories.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::DeleteSWRepByName(DbConnection* db, const std::wstring* name) {
  if (name == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // The pointer is checked here, before DeleteSWRep's administrator check.
  return DeleteSWRep(db, ByName(*name));
}

BOOL CDatabaseIF::DeleteSWRepById(DbConnection* db, std::int32_t swRepId) { return DeleteSWRep(db, ById(swRepId)); }

BOOL CDatabaseIF::DeleteSWRep(DbConnection* db, const SqlCondition& condition) {
  if (!IsAdministrator(db)) {
    SetLastErrorText(L"Only administrator is allow to delete software repository");
    return FALSE;
  }
  // An empty condition text gives no Where, so the count and the delete would cover every
  // repository. ById and ByName always give a text.
  const std::wstring where = condition.text.empty() ? std::wstring() : L" Where " + condition.text;
  try {
    odbc::Transaction transaction(db->GetConnection());
    // A repository that serves a subnet stays; its SWREPPKG rows are not
    // looked at.
    const std::int64_t serving =
        db->GetConnection()
            .query_int64(L"select count(*) from SUBNET where SWREPID in (select SWREPID from SWREPS" + where + L")",
                         condition.parameters)
            .value_or(0);
    // A count query that yields no value counts as 0. One subnet that uses any matching repository
    // refuses the whole delete, so a name shared by two rows fails if either row serves a subnet.
    if (serving > 0) {
      SetLastErrorText(ReferenceRefusal(L"FK_SUBNET_SWREPS", L"SUBNET", L"SWREPID"));
      return FALSE;
    }
    // The delete runs in the same transaction as the count and with the same condition parameters.
    db->ExecuteSQL(L"delete from SWREPS" + where, condition.parameters);
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::DeleteSWRepPkg(DbConnection* db, const SWREPPKGINFO* entry) {
  if (entry == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidSWRepPkgPointer));
    return FALSE;
  }
  // The clause is name only, id only, or both. Name "Tools" with id 4 gives "Delete from SWREPPKG
  // Where SWPKGNAM = ? And SWREPID = ?".
  std::wstring sql = L"Delete from SWREPPKG";
  std::vector<odbc::Value> parameters;
  if (!entry->SWPKGNAM.empty()) {
    sql += L" Where SWPKGNAM = ?";
    parameters.emplace_back(entry->SWPKGNAM);
  }
  // An id of 0 means no id filter here, while any other value, negative included, filters on
  // SWREPID.
  if (entry->SWREPID != 0) {
    sql += parameters.empty() ? L" Where SWREPID = ?" : L" And SWREPID = ?";
    parameters.emplace_back(entry->SWREPID);
  }
  // A record that names nothing would empty the whole table.
  if (parameters.empty()) {
    SetLastErrorText(L"Software package name or software repository sequence number is required.");
    return FALSE;
  }
  try {
    ExecuteInTransaction(db, sql, parameters);
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}
