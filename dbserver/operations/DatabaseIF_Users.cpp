// The console's users: one PERMISS row each, read, listed, added, changed,
// renamed and deleted, always keeping at least one administrator.
#include <array>
#include <optional>
#include <string>

#include "dbserver/operations/AdministratorRows.h"
#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;

namespace {

// The sixteen rights, field by column of the same name (the record and the
// row order them differently).
struct RightField {
  // The right's flag in the record and its column in the row.
  BOOL PERMISSINFO::*field;
  BOOL CPermissRecordset::*column;
};

// Listing every right here lets ReadPermission and WritePermission copy them all in one loop each;
// a new right needs an entry here and a larger array size.
constexpr std::array<RightField, 16> kRightFields{{
    {&PERMISSINFO::ADMIN, &CPermissRecordset::m_ADMIN},
    {&PERMISSINFO::CRTCLVWS, &CPermissRecordset::m_CRTCLVWS},
    {&PERMISSINFO::CHGCLGRP, &CPermissRecordset::m_CHGCLGRP},
    {&PERMISSINFO::CHGCLINFO, &CPermissRecordset::m_CHGCLINFO},
    {&PERMISSINFO::CLSEARCH, &CPermissRecordset::m_CLSEARCH},
    {&PERMISSINFO::DELCLNT, &CPermissRecordset::m_DELCLNT},
    {&PERMISSINFO::SWMGR, &CPermissRecordset::m_SWMGR},
    {&PERMISSINFO::CRTSWCAT, &CPermissRecordset::m_CRTSWCAT},
    {&PERMISSINFO::REGISTER, &CPermissRecordset::m_REGISTER},
    {&PERMISSINFO::DISTRSW, &CPermissRecordset::m_DISTRSW},
    {&PERMISSINFO::MODPEND, &CPermissRecordset::m_MODPEND},
    {&PERMISSINFO::REPORT, &CPermissRecordset::m_REPORT},
    {&PERMISSINFO::SUBNET, &CPermissRecordset::m_SUBNET},
    {&PERMISSINFO::ARCHIVELOG, &CPermissRecordset::m_ARCHIVELOG},
    {&PERMISSINFO::REMOTESDW, &CPermissRecordset::m_REMOTESDW},
    {&PERMISSINFO::MANADDCLIENT, &CPermissRecordset::m_MANADDCLIENT},
}};

constexpr std::wstring_view kOpenFailure = L" Failed to open permiss recordset.";

// Holds the administrators' rows until the caller's transaction ends. Two
// consoles that each remove a different administrator would otherwise both
// count the other one as still there; this way the second waits for the
// first and then counts afresh. It takes the rows that CountAdministrators
// counts.
void LockAdministratorRows(DbConnection* db) {
  // Setting admin to itself leaves every value as it was but still writes each row that the
  // condition matches; callers run it inside their open transaction and before
  // CountAdministrators.
  db->ExecuteSQL(L"update permiss set admin = admin where " + std::wstring(kAdministratorRows));
}

PERMISSINFO ReadPermission(const CPermissRecordset& row) {
  PERMISSINFO info;
  info.USERID = row.m_USERID;
  info.VIEWNAME = row.m_VIEWNAME;
  // Any nonzero column value becomes TRUE, so the record only ever holds TRUE or FALSE.
  for (const RightField& right : kRightFields) info.*right.field = row.*right.column ? TRUE : FALSE;
  return info;
}

// Copies every value of the record into the row being added or edited; an
// empty view is stored as NULL.
void WritePermission(const PERMISSINFO& info, CPermissRecordset& row) {
  row.m_USERID = info.USERID;
  if (info.VIEWNAME.empty()) {
    row.SetFieldNull(&row.m_VIEWNAME);
  } else {
    row.m_VIEWNAME = info.VIEWNAME;
  }
  for (const RightField& right : kRightFields) row.*right.column = info.*right.field ? TRUE : FALSE;
}

// The user an operation addresses: the named one, or the current user.
std::wstring TargetUser(const CDatabaseIF& server, const std::wstring* userId) {
  // An empty userId is treated like a null one.
  return userId != nullptr && !userId->empty() ? *userId : server.GetCurrentUser();
}

}  // namespace

// Reads one user's row without a transaction or rights check; *info points at g_UserPermission,
// which the next call overwrites.
BOOL CDatabaseIF::GetUserPermission(DbConnection* db, const std::wstring* userId, PERMISSINFO** info) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid Permiss Info pointer.");
    return FALSE;
  }
  const std::wstring user = TargetUser(*this, userId);
  CPermissRecordset permiss(db);
  permiss.SetFilter(L"userid = ?", {user});
  if (!OpenRecordset(permiss, Recordset::OpenType::snapshot, kOpenFailure)) return FALSE;
  if (permiss.IsEOF()) {
    SetLastErrorText(user + L" is not valid user.");
    return FALSE;
  }
  g_UserPermission = ReadPermission(permiss);
  *info = &g_UserPermission;
  return TRUE;
}

// Rebuilds g_PermissionList in userid order; a null list pointer leaves the previous list
// untouched, since clearing comes after that check.
BOOL CDatabaseIF::GetUserPermissionList(DbConnection* db, std::list<PERMISSINFO>** list) {
  if (list == nullptr) {
    SetLastErrorText(L"Invalid Permiss Info list pointer.");
    return FALSE;
  }
  g_PermissionList.clear();
  CPermissRecordset permiss(db);
  permiss.m_strSort = L"userid";
  if (!OpenRecordset(permiss, Recordset::OpenType::snapshot, kOpenFailure)) return FALSE;
  try {
    for (; !permiss.IsEOF(); permiss.MoveNext()) g_PermissionList.push_back(ReadPermission(permiss));
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_PermissionList;
  return TRUE;
}

// The row is found by `userId` (the current user when null or empty) and then gets every value of
// `info`, so info->USERID may rename it. noAdminCheck skips the administrator check, which is the
// only rights check here.
BOOL CDatabaseIF::SetUserPermission(DbConnection* db, const std::wstring* userId, const PERMISSINFO* info,
                                    BOOL noAdminCheck) {
  if (info == nullptr || info->USERID.empty()) {
    SetLastErrorText(L"UserID can not be empty.");
    return FALSE;
  }
  const std::wstring user = TargetUser(*this, userId);
  if (!noAdminCheck && !IsAdministrator(db)) return FALSE;

  // Kept in an optional so that a failure to begin can be caught and reported, while the
  // transaction lives on past that try until the function returns; every early return leaves
  // before commit().
  std::optional<odbc::Transaction> transaction;
  try {
    transaction.emplace(db->GetConnection());
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  CPermissRecordset permiss(db);
  permiss.SetFilter(L"userid = ?", {user});
  if (!OpenRecordset(permiss, Recordset::OpenType::dynaset, L"Error openning Permiss table")) return FALSE;

  const bool created = permiss.IsEOF();
  try {
    bool removesAdministrator = false;
    // Starts true so that a new user's view is always checked.
    bool nameOrViewChanged = true;
    if (created) {
      permiss.AddNew();
    } else {
      // Only an edit can remove an administrator; a new row never does.
      removesAdministrator = permiss.m_ADMIN && !info->ADMIN;
      nameOrViewChanged = permiss.m_USERID != info->USERID || permiss.m_VIEWNAME != info->VIEWNAME;
      permiss.Edit();
    }
    WritePermission(*info, permiss);

    // A public view may be given to anyone; a private one only to its owner, compared without
    // letter case against the USERID being written, so a rename is checked against the new name.
    if (nameOrViewChanged && !info->VIEWNAME.empty()) {
      tag_VIEWINFO* view = nullptr;
      if (!GetViewInfo(db, &info->VIEWNAME, &view, TRUE)) {
        SetLastErrorText(L"Failed to get view info for " + info->VIEWNAME);
        return FALSE;
      }
      if (!view->PUBLIC && !tolmira::text::iequals(view->USERID, info->USERID)) {
        SetLastErrorText(L"view " + info->VIEWNAME + L" does not belong to " + info->USERID);
        return FALSE;
      }
    }

    // The lock comes before the count so that concurrent removals wait for each other. The edited
    // row is not yet written, so the count still includes this user, and a count of 1 means this
    // user is the last administrator.
    if (removesAdministrator) {
      LockAdministratorRows(db);
      int administrators = 0;
      if (!CountAdministrators(db, &administrators)) return FALSE;
      if (administrators <= 1) {
        SetLastErrorText(L"There should be at least on Admin in database. Update denied.");
        return FALSE;
      }
    }
    permiss.Update();
    transaction->commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }

  // 22 for a created user, 23 for a change, logged under the USERID written, after the commit.
  WriteAuditRow(*this, db, kLogUserPermiss, {FormatServerString(created ? 22 : 23, info->USERID)});
  return TRUE;
}

// Deletes a user, by default the caller. Only when at most one administrator remains is the target
// read, and the deletion refused if the target is an administrator.
BOOL CDatabaseIF::DeleteUser(DbConnection* db, const std::wstring* userId) {
  const std::wstring user = TargetUser(*this, userId);
  if (!IsAdministrator(db)) return FALSE;

  try {
    odbc::Transaction transaction(db->GetConnection());
    LockAdministratorRows(db);
    int administrators = 0;
    if (!CountAdministrators(db, &administrators)) return FALSE;
    if (administrators <= 1) {
      PERMISSINFO* target = nullptr;
      // With at most one administrator, a user without a row fails here rather than at the delete;
      // the lookup also overwrites g_UserPermission.
      if (!GetUserPermission(db, &user, &target)) {
        SetLastErrorText(L"Failed to get permiss information for user " + user);
        return FALSE;
      }
      if (target->ADMIN) {
        SetLastErrorText(L"There should be at least one administrator in database.");
        return FALSE;
      }
    }
    db->ExecuteSQL(L"delete from permiss where userid = ?", {user});
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }

  // Message number 6 words the deletion's audit row, written after the commit.
  WriteAuditRow(*this, db, kLogUserPermiss, {FormatServerString(6, user)});
  return TRUE;
}
