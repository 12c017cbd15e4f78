// The first set-up of a database: MASTER path, first administrators and
// first subnets as one change, on a database that has never been set up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/statement/statement.h"

namespace gorvantrel::testing {
namespace {

// Each test starts with LAB\root as an administrator and current user, because SetUpDatabase
// refuses anyone else.
class SetUpDatabaseTest : public GorvantrelTest {
 protected:
  void SetUp() override {
    GorvantrelTest::SetUp();
    AddUser(L"LAB\\root", true);
    server().SetUser(L"LAB\\root");
  }

  // Only the broadcast key and the IP vary; mask and description are fixed so the concatenated
  // read-back has a known form.
  static SUBNETINFO Subnet(const std::wstring& broadcast, const std::wstring& ip) {
    SUBNETINFO subnet;
    subnet.SUBNET = broadcast;
    subnet.IP = ip;
    subnet.SUBNETMASK = L"255.255.255.0";
    subnet.SUBNETDS = L"lab";
    return subnet;
  }
  static DBSETUPINFO FullSetUp() {
    DBSETUPINFO setup;
    setup.SWREPPATH = L"\\\\depot\\master";
    // LAB\root already has a PERMISS row, so the set-up must handle a user who already exists.
    setup.USERS = {L"LAB\\root", L"LAB\\ops"};
    setup.SUBNETS = {Subnet(L"10.1.0.255", L"10.1.0.7"), Subnet(L"10.2.0.255", L"10.2.0.9")};
    return setup;
  }
  // Reads the first column of every row as text, writing NULL as "(null)" so that NULLs stay
  // visible in comparisons.
  std::vector<std::wstring> Column(const wchar_t* statement) {
    std::vector<std::wstring> texts;
    tolmira::odbc::Statement query(sql(), statement);
    query.execute({});
    while (query.fetch()) texts.push_back(query.get_text(1).value_or(L"(null)"));
    return texts;
  }
  // Yields -1 when the query gives no value.
  std::int64_t Number(const wchar_t* statement) { return sql().query_int64(statement).value_or(-1); }
};

TEST_P(SetUpDatabaseTest, StoresTheRepositoryAdministratorsAndSubnetsAndMarksTheDatabaseSetUp) {
  const DBSETUPINFO setup = FullSetUp();
  ASSERT_TRUE(server().SetUpDatabase(db(), &setup)) << *server().GetLastErrorText();
  // The path gains a trailing backslash when it is stored.
  EXPECT_EQ(Column(L"SELECT SWREPPATH FROM SWREPS WHERE SWREPNAME = 'MASTER'"),
            std::vector<std::wstring>{L"\\\\depot\\master\\"});
  // Both users end up as administrators with the SUBNET and MANADDCLIENT rights and the "All
  // Clients" view.
  EXPECT_EQ(Column(L"SELECT USERID FROM PERMISS WHERE ADMIN = 1 AND SUBNET = 1 AND MANADDCLIENT = 1 "
                   L"AND VIEWNAME = 'All Clients' ORDER BY USERID"),
            (std::vector<std::wstring>{L"LAB\\ops", L"LAB\\root"}));
  EXPECT_EQ(Column(L"SELECT SUBNET || ' ' || IP || ' ' || SUBNETMASK || ' ' || SUBNETDS FROM SUBNET ORDER BY SUBNET"),
            (std::vector<std::wstring>{L"10.1.0.255 10.1.0.7 255.255.255.0 lab", L"10.2.0.255 10.2.0.9 255.255.255.0 lab"}));
  // Every new subnet is tied to the MASTER repository.
  EXPECT_EQ(Number(L"SELECT COUNT(*) FROM SUBNET WHERE SWREPID = (SELECT SWREPID FROM SWREPS WHERE SWREPNAME = 'MASTER')"),
            2);
  EXPECT_EQ(Number(L"SELECT RUNONCE FROM PARAMTR"), 0);

  // RUNONCE is now 0, so a second set-up is refused.
  EXPECT_FALSE(server().SetUpDatabase(db(), &setup));
  EXPECT_EQ(*server().GetLastErrorText(), L"This database has been set up already.");
}

TEST_P(SetUpDatabaseTest, AnEmptyPathLeavesTheRepositoryAsItIs) {
  sql().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\srv\\kept\\' WHERE SWREPNAME = 'MASTER'");
  DBSETUPINFO setup;
  // A default DBSETUPINFO has an empty path and no users or subnets, yet the call still marks the
  // database set up.
  ASSERT_TRUE(server().SetUpDatabase(db(), &setup)) << *server().GetLastErrorText();
  EXPECT_EQ(Column(L"SELECT SWREPPATH FROM SWREPS WHERE SWREPNAME = 'MASTER'"),
            std::vector<std::wstring>{L"\\\\srv\\kept\\"});
  EXPECT_EQ(Number(L"SELECT RUNONCE FROM PARAMTR"), 0);
}

// Every refusal leaves the database exactly as it was: not set up, no new
// user, no subnet, no repository path.
TEST_P(SetUpDatabaseTest, ARefusalWritesNothing) {
  struct Case {
    const char* what;
    std::function<void(DBSETUPINFO&)> spoil;
    std::wstring error;
  };
  const std::vector<Case> cases = {
      {"a subnet that exists", [this](DBSETUPINFO&) {
         sql().execute(L"INSERT INTO SUBNET (SUBNET) VALUES ('10.2.0.255')");
       }, DuplicateKeyRefusal(L"SUBNET")},
      {"a subnet twice", [](DBSETUPINFO& s) { s.SUBNETS.push_back(Subnet(L"10.1.0.255", L"10.1.0.8")); },
       DuplicateKeyRefusal(L"SUBNET")},
      {"a subnet without a key", [](DBSETUPINFO& s) { s.SUBNETS.push_back(Subnet(L"", L"10.3.0.1")); },
       L"Subnet name can not be empty."},
      {"a user without a name", [](DBSETUPINFO& s) { s.USERS.push_back(L""); }, L"UserID can not be empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing SUBNET before spoiling lets the first case's inserted row count in subnetsBefore.
    sql().execute(L"DELETE FROM SUBNET");
    DBSETUPINFO setup = FullSetUp();
    c.spoil(setup);
    // Counted after the spoil, so a row the case inserts itself is expected to stay.
    const std::int64_t subnetsBefore = Number(L"SELECT COUNT(*) FROM SUBNET");
    EXPECT_FALSE(server().SetUpDatabase(db(), &setup));
    EXPECT_EQ(*server().GetLastErrorText(), c.error);
    EXPECT_EQ(Number(L"SELECT RUNONCE FROM PARAMTR"), 1);
    EXPECT_EQ(Number(L"SELECT COUNT(*) FROM SUBNET"), subnetsBefore);
    EXPECT_EQ(Column(L"SELECT USERID FROM PERMISS"), std::vector<std::wstring>{L"LAB\\root"});
    EXPECT_EQ(Column(L"SELECT COALESCE(SWREPPATH, '') FROM SWREPS WHERE SWREPNAME = 'MASTER'"),
              std::vector<std::wstring>{L""});
  }
}

TEST_P(SetUpDatabaseTest, OnlyAnAdministratorMaySetItUp) {
  AddUser(L"LAB\\clerk", false);
  server().SetUser(L"LAB\\clerk");
  const DBSETUPINFO setup = FullSetUp();
  EXPECT_FALSE(server().SetUpDatabase(db(), &setup));
  EXPECT_EQ(*server().GetLastErrorText(), L"LAB\\clerk is not an administrator.");
  EXPECT_EQ(Number(L"SELECT RUNONCE FROM PARAMTR"), 1);
  // The clerk is still current here, yet the null pointer is reported, so the pointer is checked
  // before the administrator right.
  EXPECT_FALSE(server().SetUpDatabase(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");
}

}  // namespace
TOLMIRA_DB_TEST_SUITE(SetUpDatabaseTest);
}  // namespace gorvantrel::testing
