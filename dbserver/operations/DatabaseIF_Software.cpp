// Software categories (SWPKGCAT) and packages (SWPKGS): the lists, one
// package, registering, activating, deleting and archiving packages, and
// whether other clients still wait for a package.
#include <string>
#include <utility>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/FieldValues.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;

namespace {

// String-table entries formatted with a package or category name for the audit rows;
// kCreatedPackage is loaded without formatting.
constexpr unsigned kActivatedPackage = 15;
constexpr unsigned kInactivatedPackage = 16;
constexpr unsigned kCreatedPackage = 27;
constexpr unsigned kInactivatedCategory = 46;
constexpr unsigned kActivatedCategory = 47;

constexpr std::wstring_view kMasterRepository = L"MASTER";
// The category ArchivePackage moves a package into when some client has already received it.
constexpr std::wstring_view kArchiveCategory = L"Archived";
// Packages of these categories hold the settings taken from one client.
constexpr std::wstring_view kSettingsCategories[] = {L"ICA Settings", L"Network Settings", L"RDP Settings"};

constexpr std::wstring_view kPackageListOpenFailure = L"Error opening the software category recordset";

// Tests the category against each of the three settings categories with iequals; ReadPackage looks
// up a client name only for these.
bool IsSettingsCategory(std::wstring_view category) {
  for (std::wstring_view settings : kSettingsCategories) {
    if (tolmira::text::iequals(category, settings)) return true;
  }
  return false;
}

// Refuses any operation before a login has set the current user, with its own error text.
bool UserKnown(CDatabaseIF& server) {
  if (!server.GetCurrentUser().empty()) return true;
  server.SetLastErrorText(L"User name not known!");
  return false;
}

// The MASTER repository's folder, with its trailing backslash; FALSE with
// the lookup's text when there is no MASTER row.
BOOL ReadMasterPath(CDatabaseIF& server, DbConnection* db, std::wstring& path) {
  const std::wstring master(kMasterRepository);
  SWREPINFO* repository = nullptr;
  if (!server.GetSWRepByName(db, &master, &repository)) return FALSE;
  // SWREPPATH is read from the shared record GetSWRepByName fills, so it is copied out before a
  // later lookup can overwrite it.
  path = repository->SWREPPATH;
  return TRUE;
}

// A package record from the current SWPKGS row. The client name is filled
// for a settings package only; when its lookup fails it stays empty and the
// result is FALSE with the lookup's text.
BOOL ReadPackage(CDatabaseIF& server, DbConnection* db, const CSWPkgRecordset& row, const std::wstring& masterPath,
                 SWPKGINFO& package) {
  package.SWPKGNAM = row.m_SWPKGNAM;
  package.SWPKGDSC = row.m_SWPKGDSC;
  package.CLMACADD = row.m_CLMACADD;
  package.CLNAME.clear();
  package.SCRIPTPATH = masterPath + row.m_SCRIPTFILE;
  package.SWPKGCAT = row.m_SWPKGCAT;
  package.SCRIPTFILE = row.m_SCRIPTFILE;
  package.OS = row.m_OS;
  package.KAVRINPK = row.m_KAVRINPK;
  package.ACTIVE = row.m_ACTIVE;
  package.CREATETIME = row.m_CREATETIME;
  // A package with no MAC, or one outside the settings categories, is complete here with CLNAME
  // empty; a settings package with a MAC goes on to the client lookup.
  if (row.m_CLMACADD.empty() || !IsSettingsCategory(row.m_SWPKGCAT)) return TRUE;
  CLIENTINFO client;
  // A failed client lookup leaves CLNAME empty but every other field already filled.
  if (!server.GetClientInfo(db, &row.m_CLMACADD, &client)) return FALSE;
  package.CLNAME = client.CLNAME;  // "Deleted" when the client is gone
  return TRUE;
}

// One history row: when a package was sent (to some client).
struct Delivery {
  std::wstring package;
  DateTime sent;
};

// The first delivery of the package (exact name), or the zero date.
DateTime FirstDelivery(const std::vector<Delivery>& deliveries, const std::wstring& package) {
  // A linear search in the history's order, so the first matching row wins; a name with no row
  // yields DateTime().
  for (const Delivery& delivery : deliveries) {
    if (delivery.package == package) return delivery.sent;
  }
  return DateTime();
}

// A row of the statement exists; throws odbc::Error.
bool RowExists(DbConnection* db, std::wstring_view sql, const std::vector<odbc::Value>& parameters) {
  // Only whether a row came back matters, not its value.
  return db->GetConnection().query_int64(sql, parameters).has_value();
}

}  // namespace

// ---- Categories.

BOOL CDatabaseIF::GetSWCategoryList(DbConnection* db, std::list<SWCATINFO>** list) {
  // The shared list is emptied before any check, so even a refused call leaves the previous result
  // gone.
  g_SWCategoryList.clear();
  if (list == nullptr) {
    SetLastErrorText(L"Invalid software category list pointer");
    return FALSE;
  }
  if (!UserKnown(*this)) return FALSE;
  // Administrator or software manager may list; each failed check sets its own text, so a user
  // with neither right is left with the software-manager text.
  if (!IsAdministrator(db) && !IsSoftwareManager(db)) return FALSE;
  CSWPkgCatRecordset categories(db);
  categories.m_strSort = L"SWPKGCAT";
  if (!OpenRecordset(categories, Recordset::OpenType::snapshot, L"Error opening the software category recordset")) {
    return FALSE;
  }
  try {
    // A failure partway leaves the rows read so far in g_SWCategoryList, but *list is not set.
    for (; !categories.IsEOF(); categories.MoveNext()) {
      g_SWCategoryList.push_back(
          {categories.m_SWPKGCAT, categories.m_CATDESC, categories.m_KAVRINCT, categories.m_ACTIVE});
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_SWCategoryList;
  return TRUE;
}

BOOL CDatabaseIF::SetSWCategory(DbConnection* db, const std::wstring* category, const SWCATINFO* info) {
  if (!UserKnown(*this)) return FALSE;
  if (info == nullptr) {
    SetLastErrorText(L"Invalid SWCatInfo pointer!");
    return FALSE;
  }
  if (category == nullptr || info->SWPKGCAT.empty()) {
    SetLastErrorText(L"Category name can not be empty");
    return FALSE;
  }
  // An administrator passes outright; anyone else needs both the software-manager and the category
  // right, and the text names the first one missing.
  const bool administrator = IsAdministrator(db);
  if (!administrator && !IsSoftwareManager(db)) return FALSE;
  if (!administrator && !CanManageSWCategory(db)) return FALSE;

  CSWPkgCatRecordset categories(db);
  categories.SetFilter(L"SWPKGCAT = ?", {*category});
  // A dynaset so that the same recordset can add or edit; the filter uses the category argument,
  // while the stored name comes from info.
  if (!OpenRecordset(categories, Recordset::OpenType::dynaset, L"Failed to open software category recordset.")) {
    return FALSE;
  }
  if (!categories.CanAppend() || !categories.CanUpdate()) {
    SetLastErrorText(L"SW Category can not be updated");
    return FALSE;
  }
  try {
    // No row matching the argument creates a new category named from info, which need not equal
    // the argument.
    if (categories.IsEOF()) {
      categories.AddNew();
    } else {
      // A category keeps its name for life.
      if (categories.m_SWPKGCAT != info->SWPKGCAT) {
        SetLastErrorText(L"Software catogory name can not be changed.");
        return FALSE;
      }
      categories.Edit();
    }
    categories.m_SWPKGCAT = info->SWPKGCAT;
    SetTextOrNull(categories, categories.m_CATDESC, info->CATDESC);
    categories.m_KAVRINCT = info->KAVRINCT;
    categories.m_ACTIVE = info->ACTIVE;
    categories.Update();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  // The audit text follows the stored ACTIVE flag and is written whether the row was added or
  // edited.
  WriteAuditRow(*this, db, kLogSWCatStat,
                {FormatServerString(info->ACTIVE ? kActivatedCategory : kInactivatedCategory, info->SWPKGCAT)});
  return TRUE;
}

// ---- Packages.

BOOL CDatabaseIF::GetPackageList(DbConnection* db, const std::wstring* category, std::list<SWPKGINFO>** list) {
  g_SWPackageList.clear();
  if (list == nullptr || category == nullptr) {
    SetLastErrorText(L"Invalid list pointer");
    return FALSE;
  }
  if (!UserKnown(*this)) return FALSE;
  CSWPkgRecordset packages(db);
  packages.SetFilter(L"SWPKGCAT = ?", {*category});
  packages.m_strSort = L"SWPKGNAM";
  // The master path is read after the packages open because each script path is the MASTER folder
  // joined with SCRIPTFILE; no MASTER row fails the whole list.
  if (!OpenRecordset(packages, Recordset::OpenType::snapshot, kPackageListOpenFailure)) return FALSE;
  std::wstring masterPath;
  if (!ReadMasterPath(*this, db, masterPath)) return FALSE;
  try {
    for (; !packages.IsEOF(); packages.MoveNext()) {
      SWPKGINFO package;
      // ReadPackage fails only on a settings package whose client lookup fails; the list stops
      // there and leaves that package out.
      if (!ReadPackage(*this, db, packages, masterPath, package)) {
        // The packages before this one are handed out all the same.
        *list = &g_SWPackageList;
        return FALSE;
      }
      g_SWPackageList.push_back(std::move(package));
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_SWPackageList;
  return TRUE;
}

BOOL CDatabaseIF::GetClientPackageList(DbConnection* db, const CLIENTINFO* client, std::list<SWPKGINFO>** list) {
  g_SWPackageList.clear();
  if (list == nullptr) {
    SetLastErrorText(L"Invalid list pointer");
    return FALSE;
  }
  if (client == nullptr) {
    SetLastErrorText(L"Invalid report pointer");
    return FALSE;
  }
  if (!UserKnown(*this)) return FALSE;

  // The packages the client has received (every package for an empty MAC),
  // and the history that tells when.
  const std::wstring& mac = client->CLMACADD;
  CSWPkgRecordset packages(db);
  CCLSWPKGSRecordset history(db);
  packages.m_strSort = L"SWPKGNAM";
  history.m_strSort = L"SWPKGNAM";
  // With a MAC both recordsets are narrowed to that client; without one they stay unfiltered, so
  // every package is listed and the whole history is scanned.
  if (!mac.empty()) {
    packages.SetFilter(L"SWPKGNAM in (select distinct SWPKGNAM from CLSWPKGS where CLSWPKGS.CLMACADD = ?)", {mac});
    history.SetFilter(L"CLMACADD = ?", {mac});
  }
  if (!OpenRecordset(packages, Recordset::OpenType::snapshot, kPackageListOpenFailure) ||
      !OpenRecordset(history, Recordset::OpenType::snapshot, kPackageListOpenFailure)) {
    return FALSE;
  }
  std::wstring masterPath;
  if (!ReadMasterPath(*this, db, masterPath)) return FALSE;
  try {
    std::vector<Delivery> deliveries;
    // The history is read into memory once, so finding each package's delivery time is a search
    // rather than a new query.
    for (; !history.IsEOF(); history.MoveNext()) deliveries.push_back({history.m_SWPKGNAM, history.m_SENDTIME});
    for (; !packages.IsEOF(); packages.MoveNext()) {
      SWPKGINFO package;
      if (!ReadPackage(*this, db, packages, masterPath, package)) {
        *list = &g_SWPackageList;
        return FALSE;
      }
      package.CREATETIME = FirstDelivery(deliveries, package.SWPKGNAM);
      g_SWPackageList.push_back(std::move(package));
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_SWPackageList;
  return TRUE;
}

BOOL CDatabaseIF::GetPackageInfo(DbConnection* db, const std::wstring* packageName, SWPKGINFO** info) {
  if (info == nullptr || packageName == nullptr) {
    SetLastErrorText(L"Invalid SWPKGINFO pointer");
    return FALSE;
  }
  CSWPkgRecordset packages(db);
  packages.SetFilter(L"SWPKGNAM = ?", {*packageName});
  BOOL result = TRUE;
  try {
    packages.Open(Recordset::OpenType::snapshot);
    if (packages.IsEOF()) {
      // No such package: an empty record rather than the previous package.
      g_SWPackageInfo = SWPKGINFO();
    } else {
      std::wstring masterPath;
      // ReadMasterPath's text is replaced by a clearer one, and *info is not set on this path.
      if (!ReadMasterPath(*this, db, masterPath)) {
        SetLastErrorText(L"Fail to get MASTER software repository location");
        return FALSE;
      }
      // A failed client lookup still hands out *info, filled except for CLNAME, together with
      // FALSE.
      result = ReadPackage(*this, db, packages, masterPath, g_SWPackageInfo);
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *info = &g_SWPackageInfo;
  return result;
}

BOOL CDatabaseIF::SetPackage(DbConnection* db, const std::wstring* packageName, const SWPKGINFO* info) {
  // Empties the shared package list, and with it any list a caller still holds from an earlier
  // list call.
  g_SWPackageList.clear();
  if (info == nullptr || packageName == nullptr) {
    SetLastErrorText(L"Invalid list pointer");
    return FALSE;
  }
  if (info->SWPKGNAM.empty()) {
    SetLastErrorText(L"Package name can not be empty.");
    return FALSE;
  }
  if (!UserKnown(*this)) return FALSE;
  // Administrators, or users with the register right; on a refusal the register check's text is
  // left.
  if (!IsAdministrator(db) && !CanRegisterPackage(db)) return FALSE;

  bool added = false;
  try {
    odbc::Transaction transaction(db->GetConnection());
    CSWPkgRecordset packages(db);
    // An empty packageName looks the row up by info's name, while a different non-empty one
    // renames that row: packageName A with info name B edits row A so it becomes B, or adds B when
    // A is absent.
    packages.SetFilter(L"SWPKGNAM = ?", {packageName->empty() ? info->SWPKGNAM : *packageName});
    if (!OpenRecordset(packages, Recordset::OpenType::dynaset,
                       tolmira::text::format(L"%s %s", info->SWPKGNAM, L"is not found."))) {
      return FALSE;
    }
    if (!packages.CanUpdate() || !packages.CanAppend()) {
      SetLastErrorText(L"Recordset is not updateble.");
      return FALSE;
    }
    // EOF means no row matched, so the package is added, and added later decides whether a
    // registration audit row is written.
    added = packages.IsEOF();
    if (added) {
      packages.AddNew();
    } else {
      packages.Edit();
    }
    // INSTYPE is not touched; a new name renames the row and nothing else.
    packages.m_SWPKGNAM = info->SWPKGNAM;
    SetTextOrNull(packages, packages.m_SWPKGCAT, info->SWPKGCAT);
    packages.m_KAVRINPK = info->KAVRINPK;
    SetTextOrNull(packages, packages.m_SWPKGDSC, info->SWPKGDSC);
    SetTextOrNull(packages, packages.m_SCRIPTFILE, info->SCRIPTFILE);
    SetTextOrNull(packages, packages.m_OS, info->OS);
    packages.m_ACTIVE = info->ACTIVE;
    SetTextOrNull(packages, packages.m_CLMACADD, info->CLMACADD);
    SetDateOrNull(packages, packages.m_CREATETIME, info->CREATETIME);
    packages.Update();
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }

  // Audit rows come after the commit and their results are not checked: a registration row only
  // for a new package, then a status row always.
  if (added) {
    // The client's MAC as CLIENTS holds it, or none when no client has it.
    CLIENTINFO client;
    // The lookup's result is ignored: when no client has the MAC, client keeps its default
    // CLMACADD, and that value goes in the audit row.
    if (!info->CLMACADD.empty()) GetClientInfo(db, &info->CLMACADD, &client);
    WriteAuditRow(*this, db, kLogSWPkgReg,
                  {std::wstring(LoadServerString(kCreatedPackage)), client.CLMACADD, info->SWPKGNAM});
  }
  WriteAuditRow(
      *this, db, kLogSWPkgStat,
      {FormatServerString(info->ACTIVE ? kActivatedPackage : kInactivatedPackage, info->SWPKGNAM), {}, info->SWPKGNAM});
  return TRUE;
}

BOOL CDatabaseIF::PackageExists(DbConnection* db, const std::wstring* packageName, bool* exists) {
  if (exists == nullptr || packageName == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  *exists = false;
  try {
    *exists = RowExists(db, L"select 1 from SWPKGS where SWPKGNAM = ? LIMIT 1", {*packageName});
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::DeletePackage(DbConnection* db, const std::wstring* packageName) {
  if (packageName == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // Only the package row: history, pending updates and default lists that
  // name it stay.
  try {
    odbc::Transaction transaction(db->GetConnection());
    db->ExecuteSQL(L"Delete from SWPKGS where SWPKGNAM = ?", {*packageName});
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

// A three-way result: -1 with text for an empty argument or a failed query, 1 when a PENDING row
// for the package names a different MAC, 0 otherwise.
int CDatabaseIF::IsPackagePendingForOthers(DbConnection* db, const wchar_t* mac, const wchar_t* packageName) {
  if (mac == nullptr || *mac == L'\0') {
    SetLastErrorText(L"Client MAC address can't be empty");
    return -1;
  }
  if (packageName == nullptr || *packageName == L'\0') {
    SetLastErrorText(L"Software package name can't be empty");
    return -1;
  }
  try {
    return RowExists(db, L"select 1 from PENDING where CLMACADD <> ? and SWPKGNAM = ? LIMIT 1",
                     {std::wstring(mac), std::wstring(packageName)})
               ? 1
               : 0;
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return -1;
  }
}

int CDatabaseIF::ArchivePackage(DbConnection* db, const std::wstring* packageName) {
  // The return codes are 0 when pending updates leave the package untouched, 1 when the row is
  // deleted, 2 when it is moved to the archive category, and -1 for a bad name or a database
  // error.
  constexpr int kKeptForPendingUpdates = 0;
  constexpr int kDeleted = 1;
  constexpr int kMovedToArchive = 2;
  if (packageName == nullptr || packageName->empty()) {
    SetLastErrorText(L"Invalid software package name passed");
    return -1;
  }
  const std::wstring& name = *packageName;
  int result = kDeleted;
  std::wstring action;
  try {
    // A pending update for any client, this one included, blocks the archive; nothing changes and
    // no audit row is written.
    if (RowExists(db, L"select 1 from PENDING where SWPKGNAM = ? LIMIT 1", {name})) return kKeptForPendingUpdates;
    // A package some client has received stays known, in the archive.
    if (RowExists(db, L"select 1 from CLSWPKGS where SWPKGNAM = ? LIMIT 1", {name})) {
      db->ExecuteSQL(L"Update SWPKGS set SWPKGCAT = ? where SWPKGNAM = ?", {std::wstring(kArchiveCategory), name});
      result = kMovedToArchive;
      action = tolmira::text::format(L"Moved software package %s to Archived catalog during archive process", name);
    } else {
      db->ExecuteSQL(L"Delete from SWPKGS where SWPKGNAM = ?", {name});
      action = tolmira::text::format(L"Deleted software package %s during archive process", name);
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return -1;
  }
  // Reached only after a move or a delete; the row carries the action text and the package name.
  WriteAuditRowAlways(*this, db, {action, {}, name});
  return result;
}
