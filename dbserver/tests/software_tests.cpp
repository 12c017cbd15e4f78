/*
 * Tests the database server's software catalogue operations against a fresh database: category
 * lists and saves, package records and lists, per-client delivery lists, package registration,
 * lookup, deletion, pending checks and archiving. Each test seeds rows through sql() with the
 * fixture helpers below. It then calls a server() operation with the db() handle and checks the
 * returned list or record, the last error text, and the table or LOG rows that result. Results
 * come back as pointers to global lists such as g_SWCategoryList and g_SWPackageInfo, so a later
 * call can replace or empty what an earlier call returned. SetUp gives repository row 1 a fixed
 * path, which every script path check below depends on.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "testing/db/permissions.h"
#include "dbserver/tests/support/query_text.h"

namespace gorvantrel::testing {
namespace {

using tolmira::time::DateTime;

// The repository path as the server reports it. SetUp stores it without the trailing backslash and
// the server adds one, so script file Acrobat.scr is expected at \\srv\master\Acrobat.scr.
constexpr const wchar_t* kMasterPath = L"\\\\srv\\master\\";

class SoftwareTest : public AdminAndClerkTest {
 protected:
  void SetUp() override {
    AdminAndClerkTest::SetUp();
    // Repository row 1 is the one the package operations read as MASTER. With it gone, they fail,
    // as the script path test shows.
    sql().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\srv\\master' WHERE SWREPID = 1");
  }

  void AddCategory(const std::wstring& name, bool active) {
    // Every category gets description 'about' and KAVRINCT 0, so only the name and the ACTIVE flag
    // (stored as 1 or 0) vary between tests.
    sql().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES (?, 'about', 0, ?)",
                  {name, std::int32_t{active ? 1 : 0}});
  }
  void AddPackage(const std::wstring& name, const std::wstring& category, const std::wstring& mac = {}) {
    // Packages are active and for OS 'XP', and their script file is the name plus '.scr'. An empty
    // mac binds NULL to CLMACADD, so the package names no client.
    sql().execute(
        L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, KAVRINPK, SWPKGDSC, SCRIPTFILE, OS, ACTIVE, CLMACADD) "
        L"VALUES (?, ?, 0, 'described', ?, 'XP', 1, ?)",
        {name, category, name + L".scr", mac.empty() ? tolmira::odbc::Value() : tolmira::odbc::Value(mac)});
  }
  void AddClient(const std::wstring& mac, const std::wstring& name) {
    sql().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME) VALUES (?, ?)", {mac, name});
  }
  void Deliver(const std::wstring& mac, const std::wstring& package, const DateTime& when) {
    // The send time is bound as the DateTime's SQL text. Nothing stops the same package being
    // delivered to the same client more than once.
    sql().execute(L"INSERT INTO CLSWPKGS (CLMACADD, SWPKGNAM, SENDTIME) VALUES (?, ?, ?)",
                  {mac, package, tolmira::odbc::Value(when.to_sql())});
  }
  void AddPending(const std::wstring& mac, const std::wstring& package) {
    sql().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM) VALUES (?, ?)", {mac, package});
  }
  std::int64_t Count(const std::wstring& statement, const std::vector<tolmira::odbc::Value>& parameters = {}) {
    // A query that yields no value counts as -1, so it can never match an expected count of zero
    // or more.
    return sql().query_int64(statement, parameters).value_or(-1);
  }
  // Package names in list order, so ordering can be checked by comparing whole vectors.
  static std::vector<std::wstring> Names(const std::list<SWPKGINFO>& list) {
    std::vector<std::wstring> names;
    for (const SWPKGINFO& package : list) names.push_back(package.SWPKGNAM);
    return names;
  }
};

TEST_P(SoftwareTest, CategoriesAreListedByNameForSoftwareManagers) {
  AddCategory(L"Utilities", false);
  AddCategory(L"Browsers", true);
  std::list<SWCATINFO>* list = nullptr;
  // Categories come back sorted by name: Browsers comes first although it was inserted second.
  ASSERT_TRUE(server().GetSWCategoryList(db(), &list));
  // The operation hands back the global list itself, not a copy of it.
  ASSERT_EQ(list, &g_SWCategoryList);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(list->front().SWPKGCAT, L"Browsers");
  EXPECT_EQ(list->back().SWPKGCAT, L"Utilities");  // inactive ones too
  EXPECT_EQ(list->back().ACTIVE, FALSE);
  EXPECT_EQ(list->back().CATDESC, L"about");

  server().SetUser(L"clerk");
  // A user without SWMGR is refused, and the global list is emptied, so the previous call's rows
  // do not linger.
  EXPECT_FALSE(server().GetSWCategoryList(db(), &list));
  EXPECT_EQ(*server().GetLastErrorText(), L"clerk is not a software manager.");
  EXPECT_TRUE(g_SWCategoryList.empty());
  GrantRights(sql(), L"clerk", {L"SWMGR"});
  EXPECT_TRUE(server().GetSWCategoryList(db(), &list));
  // An empty current user is refused with its own text, distinct from the missing-right text.
  server().SetUser(L"");
  EXPECT_FALSE(server().GetSWCategoryList(db(), &list));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name not known!");
}

TEST_P(SoftwareTest, ACategoryIsAddedOrChangedButNeverRenamed) {
  SWCATINFO info{L"Browsers", L"", FALSE, TRUE};
  const std::wstring none;
  // An empty old name means add, so the category is inserted as active.
  ASSERT_TRUE(server().SetSWCategory(db(), &none, &info));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWPKGCAT WHERE SWPKGCAT = 'Browsers' AND ACTIVE = 1"), 1);

  info.ACTIVE = FALSE;
  info.CATDESC = L"Web";
  // Passing the category's own name as the old name changes the row in place, here its description
  // and ACTIVE flag.
  ASSERT_TRUE(server().SetSWCategory(db(), &info.SWPKGCAT, &info));
  EXPECT_EQ(QueryText(sql(), L"SELECT CATDESC FROM SWPKGCAT WHERE SWPKGCAT = 'Browsers'"), L"Web");
  SWCATINFO renamed{L"Surfing", L"other", FALSE, TRUE};
  // An old name that differs from the new one is refused, and the stored description stays 'Web'.
  EXPECT_FALSE(server().SetSWCategory(db(), &info.SWPKGCAT, &renamed));
  EXPECT_EQ(*server().GetLastErrorText(), L"Software catogory name can not be changed.");
  EXPECT_EQ(QueryText(sql(), L"SELECT CATDESC FROM SWPKGCAT WHERE SWPKGCAT = 'Browsers'"), L"Web");
  // Index 11 is the SWCATSTAT flag. With it off, the log holds only the activation and
  // inactivation rows of the first two saves.
  SetLogOption(sql(), 11, false);
  ASSERT_TRUE(server().SetSWCategory(db(), &info.SWPKGCAT, &info));
  EXPECT_EQ(LoggedActions(sql()), (std::vector<std::wstring>{L"Activated software category \"Browsers\"",
                                                             L"Inactivated software category \"Browsers\""}));

  // A software manager also needs the category right; an administrator neither.
  server().SetUser(L"clerk");
  GrantRights(sql(), L"clerk", {L"SWMGR"});
  EXPECT_FALSE(server().SetSWCategory(db(), &info.SWPKGCAT, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"clerk does not have the right to create/change software category.");
  GrantRights(sql(), L"clerk", {L"CRTSWCAT"});
  EXPECT_TRUE(server().SetSWCategory(db(), &info.SWPKGCAT, &info));
  // A null old name is refused with the empty-name text, whereas an empty string means add.
  EXPECT_FALSE(server().SetSWCategory(db(), nullptr, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"Category name can not be empty");
  EXPECT_FALSE(server().SetSWCategory(db(), &none, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid SWCatInfo pointer!");
}

TEST_P(SoftwareTest, APackagesScriptPathLiesUnderTheMasterRepository) {
  AddPackage(L"Acrobat", L"Utilities");
  const std::wstring name = L"Acrobat", category = L"Utilities";
  SWPKGINFO* info = nullptr;
  // The record is returned through the global g_SWPackageInfo, which each call overwrites.
  ASSERT_TRUE(server().GetPackageInfo(db(), &name, &info));
  ASSERT_EQ(info, &g_SWPackageInfo);
  EXPECT_EQ(info->SCRIPTPATH, std::wstring(kMasterPath) + L"Acrobat.scr");
  EXPECT_EQ(info->SCRIPTFILE, L"Acrobat.scr");
  EXPECT_EQ(info->SWPKGDSC, L"described");
  EXPECT_EQ(info->ACTIVE, TRUE);
  std::list<SWPKGINFO>* list = nullptr;
  // The list derives the same script path for each package as the single record does.
  ASSERT_TRUE(server().GetPackageList(db(), &category, &list));
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().SCRIPTPATH, std::wstring(kMasterPath) + L"Acrobat.scr");

  // An unknown package reads as an empty record, not as the previous one.
  const std::wstring missing = L"Missing";
  ASSERT_TRUE(server().GetPackageInfo(db(), &missing, &info));
  EXPECT_EQ(info->SWPKGNAM, L"");

  // Without a MASTER repository nothing is listed, even for no packages.
  sql().execute(L"DELETE FROM SWREPS");
  const std::wstring empty = L"Empty";
  // With SWREPS empty, the list and the single record fail with different texts.
  EXPECT_FALSE(server().GetPackageList(db(), &empty, &list));
  EXPECT_EQ(*server().GetLastErrorText(), L"No record is found in SWREPS table");
  EXPECT_FALSE(server().GetPackageInfo(db(), &name, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"Fail to get MASTER software repository location");
}

TEST_P(SoftwareTest, ASettingsPackageNamesTheClientItCameFrom) {
  AddClient(L"00A0B0C0D0E0", L"Desk-1");
  // The category is stored in lower case here, yet it is listed under 'ICA Settings', so the
  // category match ignores case.
  AddPackage(L"A-from-desk", L"ica settings", L"00A0B0C0D0E0");
  AddPackage(L"B-plain", L"ICA Settings");
  AddPackage(L"C-from-gone", L"ICA Settings", L"00FFFFFFFFFF");
  const std::wstring category = L"ICA Settings";
  std::list<SWPKGINFO>* list = nullptr;
  ASSERT_TRUE(server().GetPackageList(db(), &category, &list));
  std::vector<std::wstring> clients;
  for (const SWPKGINFO& package : *list) clients.push_back(package.CLNAME);
  // CLNAME is the client's name when the package's MAC names a CLIENTS row. It is empty when there
  // is no MAC, and 'Deleted' when the MAC names no client. Rows come in name order A, B, C.
  EXPECT_EQ(clients, (std::vector<std::wstring>{L"Desk-1", L"", L"Deleted"}));
}

TEST_P(SoftwareTest, AClientsPackagesCarryTheTimeTheyWereSent) {
  AddPackage(L"A", L"Utilities");
  AddPackage(L"B", L"Utilities");
  AddPackage(L"C", L"Utilities");
  const DateTime first(2024, 1, 2, 3, 4, 5), later(2024, 2, 3);
  Deliver(L"00000000000A", L"A", first);
  Deliver(L"00000000000A", L"A", later);  // received twice, listed once
  Deliver(L"00000000000B", L"B", later);

  CLIENTINFO client;
  client.CLMACADD = L"00000000000A";
  std::list<SWPKGINFO>* list = nullptr;
  // Only packages delivered to this MAC are listed, once each. Which of the two send times is kept
  // is not fixed, so either is accepted.
  ASSERT_TRUE(server().GetClientPackageList(db(), &client, &list));
  ASSERT_EQ(Names(*list), (std::vector<std::wstring>{L"A"}));
  EXPECT_TRUE(list->front().CREATETIME == first || list->front().CREATETIME == later);

  client.CLMACADD.clear();  // every package, with any client's delivery
  ASSERT_TRUE(server().GetClientPackageList(db(), &client, &list));
  // With an empty MAC every package is listed by name, whether or not it was ever delivered.
  ASSERT_EQ(Names(*list), (std::vector<std::wstring>{L"A", L"B", L"C"}));
  // B's only delivery gives its time, and C, never sent, carries a default-constructed DateTime.
  EXPECT_EQ(std::next(list->begin())->CREATETIME, later);
  EXPECT_EQ(list->back().CREATETIME, DateTime());

  // A null client pointer is refused before any query.
  EXPECT_FALSE(server().GetClientPackageList(db(), nullptr, &list));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid report pointer");
}

TEST_P(SoftwareTest, RegisteringAndRenamingAPackageWithItsAuditRows) {
  AddPackage(L"Old", L"Utilities");
  const std::wstring category = L"Utilities";
  std::list<SWPKGINFO>* list = nullptr;
  // A list is fetched first so that the check after SetPackage can see it emptied.
  ASSERT_TRUE(server().GetPackageList(db(), &category, &list));
  ASSERT_FALSE(list->empty());

  SWPKGINFO info;
  info.SWPKGNAM = L"New";
  info.SWPKGCAT = L"Utilities";
  info.SCRIPTFILE = L"new.scr";
  info.ACTIVE = TRUE;
  const std::wstring none;
  ASSERT_TRUE(server().SetPackage(db(), &none, &info));
  EXPECT_TRUE(g_SWPackageList.empty());  // an earlier list is emptied
  // Fields the record leaves empty, such as OS, are stored as NULL.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWPKGS WHERE SWPKGNAM = 'New' AND OS IS NULL AND ACTIVE = 1"), 1);

  SWPKGINFO renamed = info;
  renamed.SWPKGNAM = L"Newer";
  renamed.ACTIVE = FALSE;
  const std::wstring old = L"Old";
  // Saving under old name 'Old' with new name 'Newer' renames the row, so exactly one of the two
  // names remains.
  ASSERT_TRUE(server().SetPackage(db(), &old, &renamed));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWPKGS WHERE SWPKGNAM IN ('Old', 'Newer')"), 1);
  const std::vector<LoggedRow> rows = LoggedRows(sql());
  // Exactly three rows: New's creation and activation, then the inactivation under its new name.
  // The rename writes no row of its own.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].action, L"Created software package");
  EXPECT_EQ(rows[0].package, L"New");
  EXPECT_EQ(rows[1].action, L"Activated software package \"New\"");
  EXPECT_EQ(rows[2].action, L"Inactivated software package \"Newer\"");

  server().SetUser(L"clerk");
  // Registering needs the REGISTER right, which the clerk lacks until it is granted below.
  EXPECT_FALSE(server().SetPackage(db(), &none, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"clerk does not have the right to register software package.");
  GrantRights(sql(), L"clerk", {L"REGISTER"});
  EXPECT_TRUE(server().SetPackage(db(), &none, &info));
  const SWPKGINFO unnamed;
  // A default record has an empty name and is refused even for a user with the right.
  EXPECT_FALSE(server().SetPackage(db(), &none, &unnamed));
  EXPECT_EQ(*server().GetLastErrorText(), L"Package name can not be empty.");
}

TEST_P(SoftwareTest, PackagesAreFoundAndDeletedAlone) {
  AddPackage(L"Acrobat", L"Utilities");
  Deliver(L"00000000000A", L"Acrobat", DateTime(2024, 1, 2));
  // The lookup name is lower case while the row is 'Acrobat', so both PackageExists and
  // DeletePackage match regardless of case.
  const std::wstring name = L"acrobat", missing = L"Missing";
  bool exists = true;
  ASSERT_TRUE(server().PackageExists(db(), &missing, &exists));
  EXPECT_FALSE(exists);
  ASSERT_TRUE(server().PackageExists(db(), &name, &exists));
  EXPECT_TRUE(exists);
  ASSERT_TRUE(server().DeletePackage(db(), &name));
  // Deleting a package that does not exist still reports success.
  ASSERT_TRUE(server().DeletePackage(db(), &missing));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWPKGS"), 0);
  // Deleting removes only the SWPKGS row; the delivery row in CLSWPKGS stays.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLSWPKGS"), 1);
}

TEST_P(SoftwareTest, OnlyOtherClientsPendingUpdatesCount) {
  AddPending(L"00000000000A", L"Acrobat");
  // Each case gives the client MAC, the package, the expected result and the expected error text.
  // The result is 1 when another client has the package pending, and 0 when only the asking client
  // or no client does. It is -1, with a text, for an empty MAC or package name.
  const struct {
    const wchar_t* mac;
    const wchar_t* package;
    int result;
    const wchar_t* text;
  } cases[] = {
      {L"00000000000A", L"Acrobat", 0, nullptr},
      {L"00000000000B", L"Acrobat", 1, nullptr},
      {L"00000000000B", L"Other", 0, nullptr},
      {L"", L"Acrobat", -1, L"Client MAC address can't be empty"},
      {L"00000000000B", L"", -1, L"Software package name can't be empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mac << L" " << c.package);
    // Seeding a known text shows that the 0 and 1 results leave the error text untouched.
    server().SetLastErrorText(L"unchanged");
    EXPECT_EQ(server().IsPackagePendingForOthers(db(), c.mac, c.package), c.result);
    EXPECT_EQ(*server().GetLastErrorText(), c.text != nullptr ? c.text : L"unchanged");
  }
}

TEST_P(SoftwareTest, ArchivingDeletesANeverSentPackageAndKeepsAReceivedOneInTheArchive) {
  SetAllLogOptions(sql(), false);  // archiving logs whatever the options say
  AddPackage(L"Received", L"Utilities");
  AddPackage(L"Unsent", L"Utilities");
  AddPackage(L"Waiting", L"Utilities");
  Deliver(L"00000000000A", L"Received", DateTime(2024, 1, 2));
  AddPending(L"00000000000B", L"Waiting");
  const std::wstring received = L"Received", unsent = L"Unsent", waiting = L"Waiting", empty;

  // Return codes are 0 for a package still pending, which stays as it is, 2 for a delivered one,
  // which moves to the Archived category, and 1 for one never sent, which is deleted.
  EXPECT_EQ(server().ArchivePackage(db(), &waiting), 0);
  EXPECT_EQ(server().ArchivePackage(db(), &received), 2);
  EXPECT_EQ(server().ArchivePackage(db(), &unsent), 1);
  EXPECT_EQ(QueryText(sql(), L"SELECT SWPKGCAT FROM SWPKGS WHERE SWPKGNAM = 'Received'"), L"Archived");
  EXPECT_EQ(QueryText(sql(), L"SELECT SWPKGCAT FROM SWPKGS WHERE SWPKGNAM = 'Waiting'"), L"Utilities");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWPKGS WHERE SWPKGNAM = 'Unsent'"), 0);
  const std::vector<LoggedRow> rows = LoggedRows(sql());
  // Two rows even with every log flag off: the pending package writes none.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].action, L"Moved software package Received to Archived catalog during archive process");
  EXPECT_EQ(rows[0].package, L"Received");
  EXPECT_EQ(rows[1].action, L"Deleted software package Unsent during archive process");

  // An empty name returns -1 with an error text rather than archiving anything.
  EXPECT_EQ(server().ArchivePackage(db(), &empty), -1);
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid software package name passed");
}

// The TEST_P cases above run only through this instantiation for the fixture.
TOLMIRA_DB_TEST_SUITE(SoftwareTest);

}  // namespace
}  // namespace gorvantrel::testing
