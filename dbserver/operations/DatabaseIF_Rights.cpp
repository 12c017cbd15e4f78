// The rights tests: the named checks that protected operations call, the
// check of one right by its index, and the count of administrators. Each
// reads the current user's PERMISS row afresh; nothing is cached, so a change
// of rights governs the very next call.
#include <array>
#include <string>
#include <string_view>

#include "dbserver/operations/AdministratorRows.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/StringTable.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

using RightMember = BOOL CPermissRecordset::*;

// One right of CheckRight: the index counts PERMISS's binding order after
// USERID; the refusal text is a string-table entry formatted with the user.
struct IndexedRight {
  RightMember column;  // nullptr: the place of VIEWNAME, not a right
  unsigned refusal;
};

constexpr unsigned kFaultPermissType = 61;

constexpr std::array<IndexedRight, 17> kIndexedRights{{
    {&CPermissRecordset::m_ADMIN, 65},
    {&CPermissRecordset::m_SWMGR, 66},
    {&CPermissRecordset::m_REGISTER, 67},
    {&CPermissRecordset::m_DISTRSW, 68},
    {&CPermissRecordset::m_CLSEARCH, 69},
    {&CPermissRecordset::m_DELCLNT, 70},
    {&CPermissRecordset::m_MODPEND, 71},
    {&CPermissRecordset::m_REPORT, 72},
    {&CPermissRecordset::m_CHGCLGRP, 73},
    {&CPermissRecordset::m_CRTSWCAT, 74},
    {&CPermissRecordset::m_CHGCLINFO, 75},
    {&CPermissRecordset::m_CRTCLVWS, 76},
    {&CPermissRecordset::m_SUBNET, 77},
    {nullptr, kFaultPermissType},
    {&CPermissRecordset::m_ARCHIVELOG, 64},
    {&CPermissRecordset::m_REMOTESDW, 63},
    {&CPermissRecordset::m_MANADDCLIENT, 62},
}};

// Sets the filter that finds one user's row; the name is a parameter.
void FilterByUser(CPermissRecordset& permiss, const std::wstring& user) {
  permiss.SetFilter(L"userid = ?", {user});
}

// The named checks: the user's column, or FALSE with the user name followed
// by the refusal (which begins with a blank).
BOOL CheckNamedRight(CDatabaseIF& server, DbConnection* db, RightMember column, std::wstring_view refusal) {
  const std::wstring user = server.GetCurrentUser();
  CPermissRecordset permiss(db);
  FilterByUser(permiss, user);
  if (!server.OpenRecordset(permiss, Recordset::OpenType::snapshot, L" Failed to open permiss recordset.")) {
    return FALSE;
  }
  if (!permiss.IsEOF() && permiss.*column) return TRUE;
  server.SetLastErrorText(user + std::wstring(refusal));
  return FALSE;
}

}  // namespace

BOOL CDatabaseIF::IsAdministrator(DbConnection* db) {
  return CheckNamedRight(*this, db, &CPermissRecordset::m_ADMIN, L" is not an administrator.");
}

BOOL CDatabaseIF::IsSoftwareManager(DbConnection* db) {
  return CheckNamedRight(*this, db, &CPermissRecordset::m_SWMGR, L" is not a software manager.");
}

BOOL CDatabaseIF::CanManagePrivateView(DbConnection* db) {
  return CheckNamedRight(*this, db, &CPermissRecordset::m_CRTCLVWS,
                         L" does not have the right to create/delete a private view.");
}

BOOL CDatabaseIF::CanChangeClientInfo(DbConnection* db) {
  return CheckNamedRight(*this, db, &CPermissRecordset::m_CHGCLINFO,
                         L" does not have the right to change client infomation.");
}

BOOL CDatabaseIF::CanDeleteClient(DbConnection* db) {
  return CheckNamedRight(*this, db, &CPermissRecordset::m_DELCLNT, L" does not have the right to delete a client.");
}

BOOL CDatabaseIF::CanRegisterPackage(DbConnection* db) {
  return CheckNamedRight(*this, db, &CPermissRecordset::m_REGISTER,
                         L" does not have the right to register software package.");
}

BOOL CDatabaseIF::CanManageSWCategory(DbConnection* db) {
  return CheckNamedRight(*this, db, &CPermissRecordset::m_CRTSWCAT,
                         L" does not have the right to create/change software category.");
}

BOOL CDatabaseIF::CanReport(DbConnection* db) {
  return CheckNamedRight(*this, db, &CPermissRecordset::m_REPORT, L" does not have the right to report.");
}

BOOL CDatabaseIF::CheckRight(DbConnection* db, int rightIndex) {
  const std::wstring user = GetCurrentUser();
  try {
    CPermissRecordset permiss(db);
    FilterByUser(permiss, user);
    permiss.Open(Recordset::OpenType::snapshot);
    if (permiss.IsEOF()) {
      SetLastErrorText(L"No record found in PERMISS table");
      return FALSE;
    }
    // A negative index counts as too large.
    const auto index = static_cast<unsigned>(rightIndex);
    if (index >= kIndexedRights.size() || kIndexedRights[index].column == nullptr) {
      SetLastErrorText(LoadServerString(kFaultPermissType));
      return FALSE;
    }
    if (permiss.*kIndexedRights[index].column) return TRUE;
    SetLastErrorText(FormatServerString(kIndexedRights[index].refusal, user));
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
  }
  return FALSE;
}

BOOL CDatabaseIF::CountAdministrators(DbConnection* db, int* count) {
  if (count == nullptr) {
    SetLastErrorText(L"Invalid administrator count pointer.");
    return FALSE;
  }
  CPermissRecordset admins(db);
  admins.m_nFields = 1;
  admins.m_strSingleColumn = L"TotalCount";
  admins.m_strFilter = kAdministratorRows;
  if (!OpenRecordset(admins, Recordset::OpenType::snapshot, L" Failed to open permiss recordset.",
                     L"select count(*) as TotalCount from permiss")) {
    return FALSE;
  }
  if (admins.IsEOF()) {
    SetLastErrorText(L"Error: there is no administrator in database");
    return FALSE;
  }
  *count = admins.m_lSingleValue;
  return TRUE;
}
