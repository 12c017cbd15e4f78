// The rights tests and the operations on users, on both engines.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/statement/statement.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;

// The sixteen rights: the PERMISS column and the record's field.
struct Right {
  // The PERMISS column that SetRight writes for this right.
  const wchar_t* column;
  // Pointer to the matching PERMISSINFO member, read as info->*field so one loop can check every
  // right.
  BOOL PERMISSINFO::*field;
};

// Sixteen entries in the order PermissTable selects the columns; VIEWNAME, which sits between
// SUBNET and ARCHIVELOG there, is no right and is left out.
constexpr Right kRights[] = {
    {L"ADMIN", &PERMISSINFO::ADMIN},         {L"SWMGR", &PERMISSINFO::SWMGR},
    {L"REGISTER", &PERMISSINFO::REGISTER},   {L"DISTRSW", &PERMISSINFO::DISTRSW},
    {L"CLSEARCH", &PERMISSINFO::CLSEARCH},   {L"DELCLNT", &PERMISSINFO::DELCLNT},
    {L"MODPEND", &PERMISSINFO::MODPEND},     {L"REPORT", &PERMISSINFO::REPORT},
    {L"CHGCLGRP", &PERMISSINFO::CHGCLGRP},   {L"CRTSWCAT", &PERMISSINFO::CRTSWCAT},
    {L"CHGCLINFO", &PERMISSINFO::CHGCLINFO}, {L"CRTCLVWS", &PERMISSINFO::CRTCLVWS},
    {L"SUBNET", &PERMISSINFO::SUBNET},       {L"ARCHIVELOG", &PERMISSINFO::ARCHIVELOG},
    {L"REMOTESDW", &PERMISSINFO::REMOTESDW}, {L"MANADDCLIENT", &PERMISSINFO::MANADDCLIENT},
};

class UsersTest : public GorvantrelTest {
 protected:
  // The column name is pasted into the text because a column cannot be a bound parameter; it comes
  // from kRights or a literal, while the value and the user are bound.
  void SetRight(const std::wstring& user, const wchar_t* column, bool on) {
    sql().execute(std::wstring(L"UPDATE PERMISS SET ") + column + L" = ? WHERE USERID = ?",
                  {std::int32_t{on ? 1 : 0}, user});
  }
  void SetAllRights(const std::wstring& user) {
    for (const Right& right : kRights) SetRight(user, right.column, true);
  }
  // Every PERMISS row, all columns as text ("NULL" for NULL), by user.
  std::vector<std::wstring> PermissTable() {
    // Ordered by USERID so two snapshots compare equal only when no row changed, and index 0 is
    // the first user in that order.
    odbc::Statement rows(sql(),
                         L"SELECT USERID, ADMIN, SWMGR, REGISTER, DISTRSW, CLSEARCH, DELCLNT, MODPEND, REPORT, "
                         L"CHGCLGRP, CRTSWCAT, CHGCLINFO, CRTCLVWS, SUBNET, VIEWNAME, ARCHIVELOG, REMOTESDW, "
                         L"MANADDCLIENT FROM PERMISS ORDER BY USERID");
    rows.execute();
    std::vector<std::wstring> table;
    while (rows.fetch()) {
      std::wstring row;
      for (std::size_t column = 1; column <= rows.column_count(); ++column) {
        // Each value is followed by '|', so a row reads like anna|0|1|...|Sites|0|0|1|, and NULL
        // is spelled out so it differs from empty text.
        row += rows.get_text(column).value_or(L"NULL") + L"|";
      }
      table.push_back(row);
    }
    return table;
  }
};

// ---- The rights tests.

TEST_P(UsersTest, NamedChecksTestOnlyTheirColumnAndRefuseWithTheUserAndTheirText) {
  const struct {
    // Pointer to the check, called as (server().*check)(db()) so one loop drives every named
    // check.
    BOOL (CDatabaseIF::*check)(DbConnection*);
    const wchar_t* column;
    const wchar_t* refusal;
  } checks[] = {
      {&CDatabaseIF::IsAdministrator, L"ADMIN", L" is not an administrator."},
      {&CDatabaseIF::IsSoftwareManager, L"SWMGR", L" is not a software manager."},
      {&CDatabaseIF::CanManagePrivateView, L"CRTCLVWS", L" does not have the right to create/delete a private view."},
      {&CDatabaseIF::CanChangeClientInfo, L"CHGCLINFO", L" does not have the right to change client infomation."},
      {&CDatabaseIF::CanDeleteClient, L"DELCLNT", L" does not have the right to delete a client."},
      {&CDatabaseIF::CanRegisterPackage, L"REGISTER", L" does not have the right to register software package."},
      {&CDatabaseIF::CanManageSWCategory, L"CRTSWCAT",
       L" does not have the right to create/change software category."},
      {&CDatabaseIF::CanReport, L"REPORT", L" does not have the right to report."},
  };
  AddUser(L"anna", false);
  AddUser(L"root", true);
  for (const auto& c : checks) {
    SCOPED_TRACE(c.column);
    // anna starts with no right at all, so each check is refused with her name before its text.
    server().SetUser(L"anna");
    EXPECT_FALSE((server().*c.check)(db()));
    EXPECT_EQ(LastError(), std::wstring(L"anna") + c.refusal);
    SetRight(L"anna", c.column, true);
    EXPECT_TRUE((server().*c.check)(db()));
    // Cleared again so the next check starts from a row with no right set.
    SetRight(L"anna", c.column, false);

    // Without a row, or without a user, the text stands alone after the name.
    server().SetUser(L"nobody");
    EXPECT_FALSE((server().*c.check)(db()));
    EXPECT_EQ(LastError(), std::wstring(L"nobody") + c.refusal);
    server().SetUser(L"");
    EXPECT_FALSE((server().*c.check)(db()));
    EXPECT_EQ(LastError(), c.refusal);

    // An administrator passes a check only where the check is ADMIN.
    server().SetUser(L"root");
    EXPECT_EQ((server().*c.check)(db()), std::wstring(c.column) == L"ADMIN" ? TRUE : FALSE);
  }
}

// The indexes line up with the columns after USERID as PermissTable selects them; 13 falls on
// VIEWNAME, which is no right, so it is absent here and refused below.
TEST_P(UsersTest, CheckRightTestsTheColumnOfItsIndexWithTheStringTableText) {
  const struct {
    int index;
    const wchar_t* column;
    const wchar_t* refusal;
  } rights[] = {
      {0, L"ADMIN", L"\"anna\" isn't an administrator"},
      {1, L"SWMGR", L"\"anna\" doesn't have the right to view software manager"},
      {2, L"REGISTER", L"\"anna\" doesn't have the right to register/activate/deactivate SW package"},
      {3, L"DISTRSW", L"\"anna\" doesn't have the right to distribute software package"},
      {4, L"CLSEARCH", L"\"anna\" doesn't have the right to perform client search using broadcast discovery"},
      {5, L"DELCLNT", L"\"anna\" doesn't have the right to delete client"},
      {6, L"MODPEND", L"\"anna\" doesn't have the right to modify pending update"},
      {7, L"REPORT", L"\"anna\" doesn't have the right to create report"},
      {8, L"CHGCLGRP", L"\"anna\" doesn't have the right to change client group"},
      {9, L"CRTSWCAT", L"\"anna\" doesn't have the right to create/activate/deactivate software category"},
      {10, L"CHGCLINFO", L"\"anna\" doesn't have the right to change client info"},
      {11, L"CRTCLVWS", L"\"anna\" doesn't have the right to create/delete client view"},
      {12, L"SUBNET", L"\"anna\" doesn't have the right to add/remove subnet"},
      {14, L"ARCHIVELOG", L"\"anna\" doesn't have the right to archive log"},
      {15, L"REMOTESDW", L"\"anna\" doesn't have the right to remotly shadow a client using VNC"},
      {16, L"MANADDCLIENT", L"\"anna\" doesn't have the right to manually add client"},
  };
  AddUser(L"anna", false);
  server().SetUser(L"anna");
  for (const auto& r : rights) {
    SCOPED_TRACE(r.index);
    EXPECT_FALSE(server().CheckRight(db(), r.index));
    EXPECT_EQ(LastError(), r.refusal);
    SetRight(L"anna", r.column, true);
    EXPECT_TRUE(server().CheckRight(db(), r.index));
    // Every other right is still refused: the check looks at its column only.
    for (const auto& other : rights) {
      if (other.index != r.index) {
        EXPECT_FALSE(server().CheckRight(db(), other.index)) << other.index;
      }
    }
    // Restored so that each pass grants exactly one right.
    SetRight(L"anna", r.column, false);
  }

  // With every right granted, the refusals below can only come from the index.
  SetAllRights(L"anna");
  // 13, one past the last right, and the int extremes are each refused with the same text.
  for (int index : {13, 17, -1, INT_MIN, INT_MAX}) {
    EXPECT_FALSE(server().CheckRight(db(), index)) << index;
    EXPECT_EQ(LastError(), L"Fault permiss type") << index;
  }
  // An unknown user and an empty name both find no PERMISS row.
  for (const wchar_t* user : {L"carl", L""}) {
    server().SetUser(user);
    EXPECT_FALSE(server().CheckRight(db(), 0));
    EXPECT_EQ(LastError(), L"No record found in PERMISS table");
  }
}

TEST_P(UsersTest, ChecksReadTheRowAfreshAndTakeTheNameAsAValue) {
  AddUser(L"o'neil", true);
  server().SetUser(L"o'neil");
  // ADMIN is changed through SQL between checks and each check follows it, so neither uses a value
  // from an earlier read.
  EXPECT_TRUE(server().IsAdministrator(db()));
  EXPECT_TRUE(server().CheckRight(db(), 0));
  SetRight(L"o'neil", L"ADMIN", false);
  EXPECT_FALSE(server().IsAdministrator(db()));
  EXPECT_FALSE(server().CheckRight(db(), 0));

  // A name that would widen the condition as statement text matches no row.
  SetRight(L"o'neil", L"ADMIN", true);
  server().SetUser(L"x' or '1'='1");
  EXPECT_FALSE(server().IsAdministrator(db()));
  // IsAdministrator names the user in its refusal, while CheckRight reports the missing row, since
  // no USERID equals this text.
  EXPECT_EQ(LastError(), L"x' or '1'='1 is not an administrator.");
  EXPECT_FALSE(server().CheckRight(db(), 0));
  EXPECT_EQ(LastError(), L"No record found in PERMISS table");
}

TEST_P(UsersTest, ChecksOnAConnectionThatDoesNotOpenFail) {
  AddUser(L"root", true);
  server().SetUser(L"root");
  DbConnection closed;  // never opened
  EXPECT_FALSE(server().IsAdministrator(&closed));
  // The named checks and the count share one refusal text, leading space included.
  EXPECT_EQ(LastError(), L" Failed to open permiss recordset.");
  EXPECT_FALSE(server().CanReport(&closed));
  EXPECT_EQ(LastError(), L" Failed to open permiss recordset.");
  int count = -1;
  EXPECT_FALSE(server().CountAdministrators(&closed, &count));
  EXPECT_EQ(LastError(), L" Failed to open permiss recordset.");
  // CheckRight reports the database's own message.
  EXPECT_FALSE(server().CheckRight(&closed, 0));
  EXPECT_FALSE(LastError().empty());
  EXPECT_NE(LastError(), L" Failed to open permiss recordset.");
}

TEST_P(UsersTest, CountAdministratorsCountsTheAdminRowsAndZeroIsASuccess) {
  // Starting at -1 shows that the call writes the count even when it is 0.
  int count = -1;
  // An empty PERMISS table is not a failure: the count is 0 and the call returns TRUE.
  ASSERT_TRUE(server().CountAdministrators(db(), &count));
  EXPECT_EQ(count, 0);
  AddUser(L"anna", true);
  AddUser(L"bert", false);
  AddUser(L"carl", true);
  ASSERT_TRUE(server().CountAdministrators(db(), &count));
  EXPECT_EQ(count, 2);
}

// ---- Reading users.

TEST_P(UsersTest, GetUserPermissionCopiesEveryColumnToTheFieldOfItsName) {
  AddView(L"Sites", L"group1", L"", L"");
  AddUser(L"anna", false, L"Sites");
  server().SetUser(L"anna");
  PERMISSINFO* info = nullptr;
  // One right is set per pass, so every field but its own must read FALSE.
  for (const Right& right : kRights) {
    SCOPED_TRACE(right.column);
    SetRight(L"anna", right.column, true);
    // A null name reads the current user, anna.
    ASSERT_TRUE(server().GetUserPermission(db(), nullptr, &info));
    // The record is the shared g_UserPermission, whose address comes back through info.
    ASSERT_EQ(info, &g_UserPermission);
    EXPECT_EQ(info->USERID, L"anna");
    EXPECT_EQ(info->VIEWNAME, L"Sites");
    for (const Right& other : kRights) EXPECT_EQ(info->*other.field, other.field == right.field ? TRUE : FALSE) << other.column;
    SetRight(L"anna", right.column, false);
  }
}

TEST_P(UsersTest, GetUserPermissionReadsTheNamedUserOrTheCurrentOne) {
  AddUser(L"anna", false);
  AddUser(L"bert", true);
  server().SetUser(L"anna");
  PERMISSINFO* info = nullptr;
  const std::wstring bert = L"bert", empty;
  ASSERT_TRUE(server().GetUserPermission(db(), &bert, &info));
  EXPECT_EQ(info->USERID, L"bert");
  EXPECT_EQ(info->ADMIN, TRUE);
  EXPECT_EQ(info->VIEWNAME, L"");
  // An empty name reads the current user, as a null one does.
  ASSERT_TRUE(server().GetUserPermission(db(), &empty, &info));
  EXPECT_EQ(info->USERID, L"anna");

  // A failure leaves the record as it was.
  const std::wstring carl = L"carl";
  EXPECT_FALSE(server().GetUserPermission(db(), &carl, &info));
  EXPECT_EQ(LastError(), L"carl is not valid user.");
  EXPECT_FALSE(server().GetUserPermission(db(), &bert, nullptr));
  EXPECT_EQ(LastError(), L"Invalid Permiss Info pointer.");
  DbConnection closed;
  EXPECT_FALSE(server().GetUserPermission(&closed, &bert, &info));
  EXPECT_EQ(LastError(), L" Failed to open permiss recordset.");
  // Still anna from the empty-name read: none of the three failures changed the record.
  EXPECT_EQ(g_UserPermission.USERID, L"anna");
}

TEST_P(UsersTest, TheUserListHoldsEveryUserByName) {
  AddUser(L"carl", false);
  AddUser(L"anna", true, L"Sites");
  AddUser(L"Bert", false);
  SetRight(L"carl", L"REPORT", true);
  std::list<PERMISSINFO>* list = nullptr;
  ASSERT_TRUE(server().GetUserPermissionList(db(), &list));
  ASSERT_EQ(list, &g_PermissionList);
  std::vector<std::wstring> names;
  for (const PERMISSINFO& user : *list) names.push_back(user.USERID);
  // Users come sorted without regard to case, so Bert falls between anna and carl.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"anna", L"Bert", L"carl"}));
  EXPECT_EQ(list->front().ADMIN, TRUE);
  EXPECT_EQ(list->front().VIEWNAME, L"Sites");
  EXPECT_EQ(list->back().REPORT, TRUE);
  EXPECT_EQ(list->back().ADMIN, FALSE);

  EXPECT_FALSE(server().GetUserPermissionList(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid Permiss Info list pointer.");
  // The null out-pointer refusal leaves the list from the call above in place.
  EXPECT_EQ(g_PermissionList.size(), 3u);
  DbConnection closed;
  EXPECT_FALSE(server().GetUserPermissionList(&closed, &list));
  EXPECT_EQ(LastError(), L" Failed to open permiss recordset.");
  // A failed read on a closed connection leaves the shared list empty.
  EXPECT_TRUE(g_PermissionList.empty());
}

// ---- Adding, changing and deleting users.

PERMISSINFO User(const std::wstring& name, bool admin = false, const std::wstring& view = {}) {
  // Only USERID, ADMIN and VIEWNAME are set; every other right keeps the value PERMISSINFO starts
  // with, which the stored rows show as 0.
  PERMISSINFO info;
  info.USERID = name;
  info.ADMIN = admin ? TRUE : FALSE;
  info.VIEWNAME = view;
  return info;
}

TEST_P(UsersTest, RefusedChangesLeaveEveryUserAsHeWas) {
  // Bert's is a view owned by bert, so anna may not be given it.
  AddView(L"Bert's", L"group1", L"", L"", L"bert");
  AddUser(L"root", true);
  AddUser(L"anna", false);
  const std::wstring root = L"root", anna = L"anna";
  const PERMISSINFO unnamed = User(L"");
  const PERMISSINFO annaAdmin = User(L"anna", true);
  const PERMISSINFO annaElsewhere = User(L"anna", false, L"Nowhere");
  const PERMISSINFO annaWithBertsView = User(L"anna", false, L"Bert's");
  const PERMISSINFO rootDemoted = User(L"root");
  // A null userId stands for the current user, as with rootDemoted under root, where root is the
  // last administrator.
  const struct {
    const wchar_t* currentUser;
    const std::wstring* userId;
    const PERMISSINFO* info;
    const wchar_t* text;
  } cases[] = {
      {L"root", &anna, nullptr, L"UserID can not be empty."},
      {L"root", &anna, &unnamed, L"UserID can not be empty."},
      {L"anna", &anna, &annaAdmin, L"anna is not an administrator."},
      {L"anna", nullptr, &annaAdmin, L"anna is not an administrator."},
      {L"root", &anna, &annaElsewhere, L"Failed to get view info for Nowhere"},
      {L"root", &anna, &annaWithBertsView, L"view Bert's does not belong to anna"},
      {L"root", &root, &rootDemoted, L"There should be at least on Admin in database. Update denied."},
      {L"root", nullptr, &rootDemoted, L"There should be at least on Admin in database. Update denied."},
  };
  const std::vector<std::wstring> before = PermissTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    server().SetUser(c.currentUser);
    // FALSE keeps the administrator check that the first-run form skips.
    EXPECT_FALSE(server().SetUserPermission(db(), c.userId, c.info, FALSE));
    EXPECT_EQ(LastError(), c.text);
    // Every refusal leaves each PERMISS row exactly as in the snapshot taken before the loop.
    EXPECT_EQ(PermissTable(), before);
  }
  // No refused change writes an audit row.
  EXPECT_TRUE(LoggedRows(sql()).empty());
}

TEST_P(UsersTest, AnAdministratorCreatesAndModifiesUsersWithTheirAuditRows) {
  AddView(L"Sites", L"group1", L"", L"");
  // Owned by ANNA in capitals: the owner check accepts anna regardless of case.
  AddView(L"Annas", L"group2", L"", L"", L"ANNA");
  AddUser(L"root", true);
  server().SetUser(L"root");
  const std::wstring anna = L"anna";

  PERMISSINFO info = User(L"anna", false, L"Sites");
  info.SWMGR = TRUE;
  info.MANADDCLIENT = TRUE;
  ASSERT_TRUE(server().SetUserPermission(db(), &anna, &info, FALSE)) << LastError();
  // anna sorts before root, so row 0 is hers; SWMGR and MANADDCLIENT read 1 and every other right
  // 0.
  EXPECT_EQ(PermissTable()[0], L"anna|0|1|0|0|0|0|0|0|0|0|0|0|0|Sites|0|0|1|");

  // A private view whose owner differs only in case; then no view (NULL).
  info.SWMGR = FALSE;
  info.VIEWNAME = L"Annas";
  ASSERT_TRUE(server().SetUserPermission(db(), &anna, &info, FALSE)) << LastError();
  EXPECT_EQ(PermissTable()[0], L"anna|0|0|0|0|0|0|0|0|0|0|0|0|0|Annas|0|0|1|");
  // An empty view name is stored as NULL, not as empty text.
  info.VIEWNAME.clear();
  ASSERT_TRUE(server().SetUserPermission(db(), &anna, &info, FALSE)) << LastError();
  EXPECT_EQ(PermissTable()[0], L"anna|0|0|0|0|0|0|0|0|0|0|0|0|0|NULL|0|0|1|");

  // One audit row per change, a create and then two modifications, each logged under the current
  // user root.
  const std::vector<LoggedRow> rows = LoggedRows(sql());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].action, L"Created user \"anna\"");
  EXPECT_EQ(rows[1].action, L"Modified user permissions for user \"anna\"");
  EXPECT_EQ(rows[2].action, L"Modified user permissions for user \"anna\"");
  EXPECT_EQ(rows[0].user, L"root");
}

TEST_P(UsersTest, ADifferentUserIdRenamesTheLookedUpRowOrCreatesIt) {
  AddUser(L"root", true);
  AddUser(L"anna", false);
  server().SetUser(L"root");
  const std::wstring anna = L"anna", ghost = L"ghost";
  const PERMISSINFO bert = User(L"bert"), carl = User(L"carl");
  // userId picks the row to change and info.USERID is what it becomes, so anna's row is renamed
  // bert.
  ASSERT_TRUE(server().SetUserPermission(db(), &anna, &bert, FALSE)) << LastError();
  // ghost matches no row, so the call creates carl instead of refusing.
  ASSERT_TRUE(server().SetUserPermission(db(), &ghost, &carl, FALSE)) << LastError();
  const std::vector<std::wstring> table = PermissTable();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].substr(0, 5), L"bert|");
  EXPECT_EQ(table[1].substr(0, 5), L"carl|");
  EXPECT_EQ(table[2].substr(0, 5), L"root|");
  // The rename is logged under the new name.
  EXPECT_EQ(LoggedActions(sql()), (std::vector<std::wstring>{L"Modified user permissions for user \"bert\"",
                                                            L"Created user \"carl\""}));
}

TEST_P(UsersTest, OneOfTwoAdministratorsMayBeDemotedButNotTheLast) {
  AddUser(L"root", true);
  AddUser(L"toor", true);
  server().SetUser(L"root");
  const std::wstring toor = L"toor";
  const PERMISSINFO demoted = User(L"toor"), rootDemoted = User(L"root");
  // With root left as administrator, demoting toor is allowed.
  ASSERT_TRUE(server().SetUserPermission(db(), &toor, &demoted, FALSE)) << LastError();
  EXPECT_EQ(sql().query_int64(L"SELECT ADMIN FROM PERMISS WHERE USERID = 'toor'"), 0);
  // root is now the only administrator, so demoting him through the current-user form is refused
  // and his ADMIN stays 1.
  EXPECT_FALSE(server().SetUserPermission(db(), nullptr, &rootDemoted, FALSE));
  EXPECT_EQ(LastError(), L"There should be at least on Admin in database. Update denied.");
  EXPECT_EQ(sql().query_int64(L"SELECT ADMIN FROM PERMISS WHERE USERID = 'root'"), 1);
}

// Two consoles remove the two administrators at once: the other console's
// removal of toor is under way, not yet committed, when ours of root starts.
// On PostgreSQL the other one commits only once ours waits for a lock, so
// ours has gone as far as it can; it must then find root the last one. An
// administrator is any ADMIN but 0, as the count takes it: a -1 (true as
// some programs write it) is locked as a 1 is (it once was not, and both
// removals went through).
TEST_P(UsersTest, ConcurrentRemovalsOfTheTwoAdministratorsKeepOne) {
  AddUser(L"root", true);
  AddUser(L"toor", true);
  server().SetUser(L"root");
  const PERMISSINFO rootDemoted = User(L"root");
  // Both values are tried, and each counts as an administrator because the count takes any ADMIN
  // but 0.
  for (const std::int32_t administrator : {1, -1}) {
    // Makes both root and toor administrators with this value, undoing the previous pass.
    sql().execute(L"UPDATE PERMISS SET ADMIN = ?", {administrator});
    const std::unique_ptr<DbConnection> other = OpenConnection();
    std::optional<odbc::Transaction> otherChange;
    // The other console's transaction runs on its own connection, so its locks can block ours.
    otherChange.emplace(other->GetConnection());
    // This update changes no value but takes write locks on every administrator row inside the
    // open transaction.
    other->ExecuteSQL(L"update permiss set admin = admin where admin <> 0");
    // toor's removal, held uncommitted until the commit below.
    other->ExecuteSQL(L"update permiss set admin = 0 where userid = 'toor'");

    // finished ends the wait below if ours completes without ever waiting for a lock.
    std::atomic<bool> finished = false;
    // Starts TRUE, so only a completed refusal passes the check after join.
    BOOL demoted = TRUE;
    // Ours runs on its own thread because it may block on the other transaction's locks.
    std::thread ours([&] {
      demoted = server().SetUserPermission(db(), nullptr, &rootDemoted, FALSE);
      finished = true;
    });
    if (engine() == odbc::Engine::postgresql) {
      // Polls until some lock request is not granted, with ours then waiting on the other
      // transaction, or until ours has finished.
      while (!finished && sql().query_int64(L"SELECT COUNT(*) FROM pg_locks WHERE NOT granted") == 0) {
        std::this_thread::yield();
      }
    }
    // Committing releases the locks; ours must then find toor no longer an administrator and root
    // the last one.
    otherChange->commit();
    ours.join();

    EXPECT_FALSE(demoted) << "ADMIN " << administrator;
    // Exactly one administrator row is left, whichever ADMIN value was used.
    EXPECT_EQ(sql().query_int64(L"SELECT COUNT(*) FROM PERMISS WHERE ADMIN <> 0"), 1) << "ADMIN " << administrator;
  }
}

TEST_P(UsersTest, TheFirstRunStoresTheLoggingInUserWithoutTheAdministratorCheck) {
  server().SetUser(L"anna");
  const PERMISSINFO first = User(L"anna", true);
  // Without the first-run flag the usual check applies, and an empty table has no administrator to
  // pass it.
  EXPECT_FALSE(server().SetUserPermission(db(), nullptr, &first, FALSE));
  EXPECT_EQ(LastError(), L"anna is not an administrator.");
  // TRUE stores the record without the administrator check, making anna the first administrator.
  ASSERT_TRUE(server().SetUserPermission(db(), nullptr, &first, TRUE)) << LastError();
  EXPECT_TRUE(server().IsAdministrator(db()));
}

TEST_P(UsersTest, DeleteUserRefusesWithoutTheRightOrWhenTheLastAdministratorWouldGo) {
  AddUser(L"root", true);
  AddUser(L"anna", false);
  const std::wstring root = L"root", anna = L"anna", ghost = L"ghost";
  const struct {
    const wchar_t* currentUser;
    const std::wstring* target;
    const wchar_t* text;
  } cases[] = {
      {L"anna", &root, L"anna is not an administrator."},
      {L"anna", nullptr, L"anna is not an administrator."},
      {L"root", nullptr, L"There should be at least one administrator in database."},
      {L"root", &root, L"There should be at least one administrator in database."},
      {L"root", &ghost, L"Failed to get permiss information for user ghost"},
  };
  const std::vector<std::wstring> before = PermissTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    server().SetUser(c.currentUser);
    // A null target stands for the current user, so both root cases ask to delete the only
    // administrator.
    EXPECT_FALSE(server().DeleteUser(db(), c.target));
    EXPECT_EQ(LastError(), c.text);
    // Each refusal leaves the table as in the snapshot, and the check after the loop shows none
    // wrote an audit row.
    EXPECT_EQ(PermissTable(), before);
  }
  EXPECT_TRUE(LoggedRows(sql()).empty());

  // A user without ADMIN goes even beside the only administrator; the
  // record read on the way holds his values.
  server().SetUser(L"root");
  // anna has no ADMIN, so deleting her leaves the administrator count unchanged and is allowed.
  ASSERT_TRUE(server().DeleteUser(db(), &anna)) << LastError();
  EXPECT_EQ(PermissTable().size(), 1u);
  // g_UserPermission holds the deleted user's row, read while the delete ran.
  EXPECT_EQ(g_UserPermission.USERID, L"anna");
  EXPECT_EQ(LoggedActions(sql()), std::vector<std::wstring>{L"Deleted user \"anna\""});
}

TEST_P(UsersTest, WithTwoAdministratorsOneMayDeleteHimselfOrAnUnknownName) {
  AddUser(L"root", true);
  AddUser(L"toor", true);
  server().SetUser(L"root");
  const std::wstring ghost = L"ghost";
  // With a second administrator, an unknown name is accepted and logged as deleted, unlike the
  // refusal the same name gets while root is the only administrator.
  ASSERT_TRUE(server().DeleteUser(db(), &ghost)) << LastError();
  // root deletes himself through the null-target form, and toor remains.
  ASSERT_TRUE(server().DeleteUser(db(), nullptr)) << LastError();
  EXPECT_EQ(PermissTable().size(), 1u);
  EXPECT_EQ(LoggedActions(sql()),
            (std::vector<std::wstring>{L"Deleted user \"ghost\"", L"Deleted user \"root\""}));

  // The one left is now the last administrator.
  server().SetUser(L"toor");
  // toor, now alone, cannot delete himself.
  EXPECT_FALSE(server().DeleteUser(db(), nullptr));
  EXPECT_EQ(LastError(), L"There should be at least one administrator in database.");
}

TOLMIRA_DB_TEST_SUITE(UsersTest);

}  // namespace
}  // namespace gorvantrel::testing
