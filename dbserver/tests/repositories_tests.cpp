/*
 * Tests the server's software repository calls on a database prepared by AdminAndClerkTest. The
 * calls covered are setting the MASTER path, reading one repository or all of them, finding the
 * repositories that serve a list of clients through their subnets, and adding, changing and
 * deleting repositories and repository package rows. Each test first seeds rows directly through
 * sql() with the fixture helpers. It then calls a server() method on db() and checks both the
 * returned BOOL and the rows or the last error text. Read results come back as pointers to the
 * server's shared g_SWRepInfo and g_SWRepList, so the checks read those globals as the call left
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "testing/db/permissions.h"
#include "dbserver/tests/support/query_text.h"
#include "platform/text/format.h"

namespace gorvantrel::testing {
namespace {

using tolmira::time::DateTime;

// These refusal texts are compared character for character with GetLastErrorText, so they must
// match the server's texts exactly, letter case included.
constexpr const wchar_t* kNotAdminAdd = L"only administrator allow to add software repository";
constexpr const wchar_t* kNotAdminDelete = L"Only administrator is allow to delete software repository";
constexpr const wchar_t* kNoRow = L"No record is found in SWREPS table";

// Fixture helpers write rows straight into SWREPS, CLIENTS and SUBNET so each test can set up
// repositories, clients and subnets without going through the calls under test.
class RepositoryTest : public AdminAndClerkTest {
 protected:
  // A repository row with every text set; its SWREPID.
  std::int32_t AddRepository(const std::wstring& name, const std::wstring& path = L"\\\\srv\\rep") {
    // Only the name and the path vary; user, passwords and FTP fields get fixed texts, so
    // read-back checks can expect those exact values.
    sql().execute(
        L"INSERT INTO SWREPS (SWREPNAME, SWREPPATH, SWREPUSR, SWREPPWD, FTPPATH, FTPUSR, FTPPWD) "
        L"VALUES (?, ?, 'user', '~scrambled~', 'ftp://srv', 'fuser', '~fscrambled~')",
        {name, path});
    // The new row's id is taken as the largest SWREPID; this holds only while each insert gets a
    // larger id than the rows before it.
    return static_cast<std::int32_t>(Count(L"SELECT MAX(SWREPID) FROM SWREPS"));
  }
  void AddClient(const std::wstring& mac, const std::wstring& subnet) {
    // The client name is "n" followed by the MAC, so distinct MACs always give distinct names.
    sql().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, SUBNET) VALUES (?, ?, ?)", {mac, L"n" + mac, subnet});
  }
  void AddSubnet(const std::wstring& subnet, std::int32_t swRepId) {
    sql().execute(L"INSERT INTO SUBNET (SUBNET, SWREPID) VALUES (?, ?)", {subnet, swRepId});
  }
  std::int64_t Count(const std::wstring& statement, const std::vector<tolmira::odbc::Value>& parameters = {}) {
    // Yields -1 when the query gives no value, so a missing row fails a numeric expectation.
    return sql().query_int64(statement, parameters).value_or(-1);
  }
  std::vector<std::wstring> Names(const std::list<SWREPINFO>& list) {
    // Keeps list order, so a comparison against a fixed vector also checks the order the server
    // returned.
    std::vector<std::wstring> names;
    for (const SWREPINFO& repository : list) names.push_back(repository.SWREPNAME);
    return names;
  }
};

// The pairs show that a path without a trailing backslash gains one, while a path that already
// ends with one is stored unchanged.
TEST_P(RepositoryTest, TheMasterPathEndsWithABackslashAndLandsOnTheMasterRow) {
  const std::wstring bare = L"\\\\srv\\master", ended = L"\\\\srv\\master2\\";
  // A MASTER that is not the first row still gets the path.
  AddRepository(L"Other", L"\\\\srv\\other");
  // Removes the row with id 1 (the seeded MASTER row, as the other tests use it), so the only
  // MASTER candidate is the row added next.
  sql().execute(L"DELETE FROM SWREPS WHERE SWREPID = 1");
  AddRepository(L"Master", L"");
  // Both loop passes update the same row; "Other" is checked afterwards to show no other row is
  // touched.
  for (const auto& [given, stored] : {std::pair{bare, bare + L"\\"}, std::pair{ended, ended}}) {
    ASSERT_TRUE(server().SetMasterRepositoryPath(db(), &given));
    EXPECT_EQ(QueryText(sql(), L"SELECT SWREPPATH FROM SWREPS WHERE SWREPNAME = 'MASTER'"), stored);
  }
  EXPECT_EQ(QueryText(sql(), L"SELECT SWREPPATH FROM SWREPS WHERE SWREPNAME = 'Other'"), L"\\\\srv\\other");

  const std::wstring empty;
  EXPECT_FALSE(server().SetMasterRepositoryPath(db(), &empty));
  EXPECT_EQ(*server().GetLastErrorText(), L"Software repository path can not be empty.");
  EXPECT_FALSE(server().SetMasterRepositoryPath(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");
  // With SWREPS empty the call still returns TRUE, so a missing MASTER row is not reported by this
  // call.
  sql().execute(L"DELETE FROM SWREPS");
  EXPECT_TRUE(server().SetMasterRepositoryPath(db(), &bare));
}

TEST_P(RepositoryTest, ReadsByIdAndListsEveryRepositoryWithItsPasswordsAsStored) {
  const std::int32_t id = AddRepository(L"Branch", L"\\\\srv\\branch");
  SWREPINFO* repository = nullptr;
  ASSERT_TRUE(server().GetSWRepById(db(), id, &repository));
  // The out pointer is set to the server's global g_SWRepInfo, so a later call overwrites what the
  // caller is holding.
  ASSERT_EQ(repository, &g_SWRepInfo);
  EXPECT_EQ(repository->SWREPNAME, L"Branch");
  // The stored path has no trailing backslash, but the path read back has one added.
  EXPECT_EQ(repository->SWREPPATH, L"\\\\srv\\branch\\");
  EXPECT_EQ(repository->SWREPPWD, L"~scrambled~");
  EXPECT_EQ(repository->FTPPWD, L"~fscrambled~");

  EXPECT_FALSE(server().GetSWRepById(db(), 999, &repository));
  EXPECT_EQ(*server().GetLastErrorText(), kNoRow);
  // A failed lookup leaves the global's previous contents in place, so the stale name is still
  // readable through the old pointer.
  EXPECT_EQ(repository->SWREPNAME, L"Branch");

  std::list<SWREPINFO>* list = nullptr;
  ASSERT_TRUE(server().GetSWRepList(db(), &list));
  ASSERT_EQ(list, &g_SWRepList);
  // The list holds the seeded MASTER row followed by the row added here, in that order.
  EXPECT_EQ(Names(*list), (std::vector<std::wstring>{L"MASTER", L"Branch"}));
  EXPECT_EQ(list->back().SWREPPATH, L"\\\\srv\\branch\\");
  EXPECT_FALSE(server().GetSWRepList(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid list pointer");
  // Even the refused call with a null out pointer empties g_SWRepList.
  EXPECT_TRUE(g_SWRepList.empty());
}

// Subnets map clients to repositories. A client whose subnet has no SUBNET row is served by the
// master only when no client in the same batch has a subnet repository.
TEST_P(RepositoryTest, ClientsAreServedByTheirSubnetsRepositoriesOrElseByTheMaster) {
  const std::int32_t east = AddRepository(L"East");
  const std::int32_t west = AddRepository(L"West");
  AddSubnet(L"10.1.0.255", east);
  AddSubnet(L"10.2.0.255", west);
  // The seeded row is renamed to lower case to show that the master is found regardless of letter
  // case.
  sql().execute(L"UPDATE SWREPS SET SWREPNAME = 'master' WHERE SWREPID = 1");
  // 101 clients: the first batch of 100 reaches East only, the second West.
  std::list<CLIENTINFO> clients;
  for (int n = 0; n < 101; ++n) {
    CLIENTINFO client;
    // The MAC is eight zeros plus the zero-padded index, for example n = 7 gives "000000000007",
    // so all 101 MACs are distinct.
    client.CLMACADD = tolmira::text::format(L"00000000%04d", n);
    AddClient(client.CLMACADD, n < 100 ? L"10.1.0.255" : L"10.2.0.255");
    clients.push_back(client);
  }
  CLIENTINFO lost;
  lost.CLMACADD = L"0000000FFFFF";
  AddClient(lost.CLMACADD, L"192.168.0.255");  // a subnet without a row

  const struct {
    std::vector<std::size_t> picks;  // indexes into `clients`; 999 the client without a subnet row
    bool result;
    std::vector<std::wstring> names;
  } cases[] = {
      {{0, 1}, true, {L"East"}},
      {{100, 0, 1}, true, {L"West", L"East"}},  // one batch with two subnet repositories
      {{999}, true, {L"master"}},               // the master, whatever its letter case
      {{0, 999}, true, {L"East"}},              // the master only for a batch without any
  };
  for (const auto& c : cases) {
    std::list<CLIENTINFO> picked;
    // Index 999 stands for the client whose subnet has no row; any other index walks the list to
    // that client.
    for (std::size_t pick : c.picks) picked.push_back(pick == 999 ? lost : *std::next(clients.begin(), pick));
    std::list<SWREPINFO>* list = nullptr;
    EXPECT_EQ(server().GetClientSWRepList(db(), &picked, &list), c.result ? TRUE : FALSE);
    ASSERT_EQ(list, &g_SWRepList);
    std::vector<std::wstring> names = Names(*list);
    // Both sides are sorted because the order of repositories in the result is not part of what is
    // checked.
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> expected = c.names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }

  // Two batches sharing East add it once.
  std::list<SWREPINFO>* list = nullptr;
  // The first 100 clients plus client 0 again make 101 clients; the second batch repeats an East
  // client, yet the result lists East only once.
  std::list<CLIENTINFO> twice(clients.begin(), std::prev(clients.end()));
  twice.push_back(clients.front());
  ASSERT_TRUE(server().GetClientSWRepList(db(), &twice, &list));
  EXPECT_EQ(Names(*list), (std::vector<std::wstring>{L"East"}));

  // No master and no subnet repository: FALSE, an empty list, *list set.
  sql().execute(L"DELETE FROM SWREPS WHERE SWREPID = 1");
  std::list<CLIENTINFO> onlyLost{lost};
  list = nullptr;
  EXPECT_FALSE(server().GetClientSWRepList(db(), &onlyLost, &list));
  // Even on FALSE the out pointer is set to the global list, which is left empty.
  EXPECT_EQ(list, &g_SWRepList);
  EXPECT_TRUE(g_SWRepList.empty());

  // Each refusal row pairs a bad argument with its text: a null client list, an empty client list,
  // and a null out pointer.
  const std::list<CLIENTINFO> none;
  const struct {
    const std::list<CLIENTINFO>* clients;
    std::list<SWREPINFO>** out;
    const wchar_t* text;
  } refusals[] = {
      {nullptr, &list, L"Invalid client info list pointer provided"},
      {&none, &list, L"No client info provided"},
      {&onlyLost, nullptr, L"Invalid list pointer"},
  };
  for (const auto& r : refusals) {
    EXPECT_FALSE(server().GetClientSWRepList(db(), r.clients, r.out));
    EXPECT_EQ(*server().GetLastErrorText(), r.text);
  }
}

// SWREPINFO fields left empty are written as NULL on both add and modify.
TEST_P(RepositoryTest, AnAdministratorAddsAndChangesRepositoriesWithEmptyTextsStoredAsNull) {
  SWREPINFO added;
  added.SWREPNAME = L"Branch";
  added.SWREPPATH = L"\\\\srv\\branch";
  added.SWREPUSR = L"user";
  added.SWREPPWD = L"~scrambled~";
  ASSERT_TRUE(server().AddSWRep(db(), &added));
  // The FTP fields were never set on `added`, so all three must be NULL.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPS WHERE SWREPNAME = 'Branch' AND FTPPATH IS NULL AND FTPUSR IS NULL "
                  L"AND FTPPWD IS NULL"),
            1);
  // The path is stored as given, the password as the console scrambled it.
  EXPECT_EQ(QueryText(sql(), L"SELECT SWREPPATH FROM SWREPS WHERE SWREPNAME = 'Branch'"), L"\\\\srv\\branch");
  EXPECT_EQ(QueryText(sql(), L"SELECT SWREPPWD FROM SWREPS WHERE SWREPNAME = 'Branch'"), L"~scrambled~");

  // Starts from the added record, so only the user (now empty, stored as NULL) and the FTP path
  // change.
  SWREPINFO changed = added;
  changed.SWREPUSR.clear();
  changed.FTPPATH = L"ftp://srv/branch";
  const std::wstring name = L"Branch";
  ASSERT_TRUE(server().ModifySWRepByName(db(), &name, &changed));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPS WHERE SWREPNAME = 'Branch' AND SWREPUSR IS NULL AND "
                  L"FTPPATH = 'ftp://srv/branch'"),
            1);
  changed.SWREPNAME = L"Renamed";
  // The id is looked up while the old name still exists; ModifySWRepById then renames the row
  // through that id.
  const auto id = static_cast<std::int32_t>(Count(L"SELECT SWREPID FROM SWREPS WHERE SWREPNAME = 'Branch'"));
  ASSERT_TRUE(server().ModifySWRepById(db(), id, &changed));
  EXPECT_EQ(QueryText(sql(), L"SELECT SWREPNAME FROM SWREPS WHERE SWREPID = ?", {id}), L"Renamed");

  // A repository that is not there changes nothing, and no text shows a password.
  EXPECT_FALSE(server().ModifySWRepById(db(), 999, &changed));
  EXPECT_EQ(*server().GetLastErrorText(), kNoRow);
  EXPECT_FALSE(server().ModifySWRepById(db(), id, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid SWREPINFO pointer passed");
  EXPECT_FALSE(server().AddSWRep(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid SWREPINFO pointer passed");
}

// The clerk holds SWMGR, DISTRSW and SUBNET rights, yet every change is refused. Add, modify and
// delete each report their own wording of the refusal.
TEST_P(RepositoryTest, OnlyAnAdministratorAddsChangesOrDeletesARepository) {
  server().SetUser(L"clerk");
  GrantRights(sql(), L"clerk", {L"SWMGR", L"DISTRSW", L"SUBNET"});
  SWREPINFO info;
  info.SWREPNAME = L"Nope";
  const std::wstring master = L"MASTER";
  EXPECT_FALSE(server().AddSWRep(db(), nullptr));  // the right comes before the pointer
  EXPECT_EQ(*server().GetLastErrorText(), kNotAdminAdd);
  EXPECT_FALSE(server().ModifySWRepById(db(), 1, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"clerk is not an administrator.");
  EXPECT_FALSE(server().ModifySWRepByName(db(), &master, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"clerk is not an administrator.");
  EXPECT_FALSE(server().DeleteSWRepById(db(), 1));
  EXPECT_EQ(*server().GetLastErrorText(), kNotAdminDelete);
  EXPECT_FALSE(server().DeleteSWRepByName(db(), &master));
  EXPECT_EQ(*server().GetLastErrorText(), kNotAdminDelete);
  // The seeded MASTER row is still the only row, and its path is still NULL.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPS WHERE SWREPNAME = 'MASTER' AND SWREPPATH IS NULL"), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPS"), 1);
}

TEST_P(RepositoryTest, ARepositoryThatServesASubnetIsNotDeleted) {
  const std::int32_t serving = AddRepository(L"Serving");
  const std::int32_t unused = AddRepository(L"Unused");
  AddSubnet(L"10.1.0.255", serving);
  // A package row points at the repository that will be deleted, to show that SWREPPKG rows do not
  // block the delete.
  sql().execute(L"INSERT INTO SWREPPKG (SWPKGNAM, SWREPID) VALUES ('Pkg', ?)", {unused});

  EXPECT_FALSE(server().DeleteSWRepById(db(), serving));
  // The refusal text starts with the constraint-conflict wording and equals the text
  // ReferenceRefusal builds from the constraint, table and column names.
  EXPECT_EQ(server().GetLastErrorText()->rfind(L"DELETE statement conflicted with COLUMN REFERENCE constraint", 0), 0u);
  EXPECT_EQ(*server().GetLastErrorText(), ReferenceRefusal(L"FK_SUBNET_SWREPS", L"SUBNET", L"SWREPID"));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPS WHERE SWREPID = ?", {serving}), 1);

  const std::wstring name = L"unused";  // as the database compares names
  ASSERT_TRUE(server().DeleteSWRepByName(db(), &name));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPS WHERE SWREPID = ?", {unused}), 0);
  // The package row outlives its repository.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPPKG WHERE SWREPID = ?", {unused}), 1);
  // Deleting an id that has no row still returns TRUE.
  EXPECT_TRUE(server().DeleteSWRepById(db(), 999));
}

TEST_P(RepositoryTest, PackagesArePlacedInRepositoriesByAdministratorsAndDistributors) {
  SWREPPKGINFO entry;
  entry.SWPKGNAM = L"Pkg";
  entry.SWREPID = 1;
  entry.CREATETIME = DateTime(1899, 12, 31);  // day 1.0: no time
  ASSERT_TRUE(server().AddSWRepPkg(db(), &entry));
  // A date with no time part is stored as a NULL CREATETIME.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPPKG WHERE SWPKGNAM = 'Pkg' AND CREATETIME IS NULL"), 1);

  server().SetUser(L"clerk");
  entry.CREATETIME = DateTime(2002, 1, 23, 15, 4, 5);
  // Without the DISTRSW right the clerk is refused; granting DISTRSW alone is enough for the next
  // call.
  EXPECT_FALSE(server().AddSWRepPkg(db(), &entry));
  EXPECT_EQ(*server().GetLastErrorText(),
            L"Only Administrator or user has permission to distribute software package is allowed to distribute "
            L"software package");
  GrantRights(sql(), L"clerk", {L"DISTRSW"});
  ASSERT_TRUE(server().AddSWRepPkg(db(), &entry));
  EXPECT_EQ(
      Count(L"SELECT COUNT(*) FROM SWREPPKG WHERE CREATETIME = ?", {tolmira::odbc::Value(entry.CREATETIME.to_sql())}),
      1);

  const std::wstring required =
      L"Software package name and software repository sequence number are required, Please provide.";
  // A SWREPID of 0 and an empty package name are each refused with the same text.
  const SWREPPKGINFO noId{L"Pkg", 0, {}};
  const SWREPPKGINFO noName{L"", 1, {}};
  for (const SWREPPKGINFO* bad : {&noId, &noName}) {
    EXPECT_FALSE(server().AddSWRepPkg(db(), bad));
    EXPECT_EQ(*server().GetLastErrorText(), required);
  }
  EXPECT_FALSE(server().AddSWRepPkg(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"invalid SWREPPKG pointer passed");
}

TEST_P(RepositoryTest, RepositoryPackageRowsAreDeletedByNameByRepositoryOrByBoth) {
  const auto rows = [&] { return Count(L"SELECT COUNT(*) FROM SWREPPKG"); };
  // Seeds four rows: A/1, A/2, B/1 and B/2.
  for (const wchar_t* name : {L"A", L"B"}) {
    for (std::int32_t id : {1, 2}) {
      sql().execute(L"INSERT INTO SWREPPKG (SWPKGNAM, SWREPID) VALUES (?, ?)", {name, id});
    }
  }
  server().SetUser(L"clerk");  // no right is needed
  // An empty name or an id of 0 leaves that field out of the match. Traced: both deletes A/1 (3
  // left), byName deletes A/2 (2 left), byRepository deletes B/2 (1 left, B/1).
  const SWREPPKGINFO both{L"A", 1, {}}, byName{L"A", 0, {}}, byRepository{L"", 2, {}}, nothing{L"", 0, {}};
  ASSERT_TRUE(server().DeleteSWRepPkg(db(), &both));
  EXPECT_EQ(rows(), 3);
  ASSERT_TRUE(server().DeleteSWRepPkg(db(), &byName));
  EXPECT_EQ(rows(), 2);
  ASSERT_TRUE(server().DeleteSWRepPkg(db(), &byRepository));
  EXPECT_EQ(rows(), 1);
  // A record that names nothing would empty the table; it is refused.
  EXPECT_FALSE(server().DeleteSWRepPkg(db(), &nothing));
  EXPECT_EQ(rows(), 1);
  EXPECT_FALSE(server().DeleteSWRepPkg(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"invalid SWREPPKG pointer passed");
}

TOLMIRA_DB_TEST_SUITE(RepositoryTest);

}  // namespace
}  // namespace gorvantrel::testing
