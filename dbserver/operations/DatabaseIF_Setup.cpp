// The first set-up of a database that has never been set up: the MASTER
// repository's path, the first administrators and the first subnets go in
// as one change, and the database is marked as set up with them.
#include <string>

#include "common/backslashes.h"
#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/operations/SWRepRows.h"
#include "dbserver/operations/StringTable.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// String-table entries, each formatted with a user or subnet name, for the audit rows written
// after the commit.
constexpr unsigned kCreatedUser = 22;
constexpr unsigned kCreatedSubnet = 17;
// The view of a database's first administrators.
constexpr const wchar_t* kFirstAdministratorsView = L"All Clients";

// An administrator with every right.
void StoreAdministrator(odbc::Connection& connection, const std::wstring& user) {
  // Deleting first means a user already in PERMISS is replaced by a full-rights row instead of
  // being refused on a duplicate key.
  connection.execute(L"delete from PERMISS where USERID = ?", {user});
  connection.execute(
      L"insert into PERMISS (USERID, ADMIN, SWMGR, REGISTER, DISTRSW, CLSEARCH, DELCLNT, MODPEND, REPORT, CHGCLGRP, "
      L"CRTSWCAT, CHGCLINFO, CRTCLVWS, SUBNET, VIEWNAME, ARCHIVELOG, REMOTESDW, MANADDCLIENT) "
      L"values (?, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, ?, 1, 1, 1)",
      {user, std::wstring(kFirstAdministratorsView)});
}

}  // namespace

BOOL CDatabaseIF::SetUpDatabase(DbConnection* db, const DBSETUPINFO* setup) {
  if (setup == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // The caller must already be an administrator; on a fresh database that is the user
  // SetCurrentUser made administrator at login.
  if (!IsAdministrator(db)) return FALSE;
  try {
    odbc::Connection& connection = db->GetConnection();
    odbc::Transaction transaction(connection);
    // A RUNONCE of 0, or no PARAMTR row at all (value_or(0)), counts as set up already.
    if (connection.query_int64(L"select RUNONCE from PARAMTR LIMIT 1").value_or(0) == 0) {
      SetLastErrorText(L"This database has been set up already.");
      return FALSE;
    }
    // An empty path leaves MASTER's path as it is; a given path is stored with a trailing
    // backslash.
    if (!setup->SWREPPATH.empty()) db->ExecuteSQL(kSetMasterPathSql, {WithTrailingBackslash(setup->SWREPPATH)});
    for (const std::wstring& user : setup->USERS) {
      if (user.empty()) {
        SetLastErrorText(L"UserID can not be empty.");
        return FALSE;
      }
      StoreAdministrator(connection, user);
    }
    // The MASTER repository's id, or none when no MASTER row exists; every new subnet is bound to
    // it.
    const std::optional<std::int64_t> master =
        connection.query_int64(L"select SWREPID from SWREPS where UPPER(SWREPNAME) = 'MASTER' LIMIT 1");
    for (const SUBNETINFO& subnet : setup->SUBNETS) {
      if (subnet.SUBNET.empty()) {
        SetLastErrorText(L"Subnet name can not be empty.");
        return FALSE;
      }
      // A subnet already stored, or one listed twice in the setup, is refused with the
      // duplicate-key text, and the change is not committed.
      if (connection.query_int64(L"select 1 from SUBNET where SUBNET = ? LIMIT 1", {subnet.SUBNET})) {
        SetLastErrorText(DuplicateKeyRefusal(L"SUBNET"));
        return FALSE;
      }
      connection.execute(L"insert into SUBNET (SUBNET, SUBNETDS, SUBNETMASK, IP, SWREPID) values (?, ?, ?, ?, ?)",
                         {subnet.SUBNET, subnet.SUBNETDS, subnet.SUBNETMASK, subnet.IP,
                          master});
    }
    connection.execute(L"update PARAMTR set RUNONCE = 0");
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  // Audit rows follow the commit, one per user and per subnet, so a refused setup writes none.
  for (const std::wstring& user : setup->USERS) {
    WriteAuditRow(*this, db, kLogUserPermiss, {FormatServerString(kCreatedUser, user)});
  }
  for (const SUBNETINFO& subnet : setup->SUBNETS) {
    WriteAuditRow(*this, db, kLogSubnet, {FormatServerString(kCreatedSubnet, subnet.SUBNET)});
  }
  return TRUE;
}
