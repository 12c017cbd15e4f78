/*
 * Tests the database server's subnet operations: listing subnets with their repositories, saving
 * new, changed and renamed subnets, deleting them, and the rights and error texts each one checks.
 * Each test seeds SUBNET rows through sql(), calls server() with the db() handle, and checks the
 * global g_SubnetList, the stored rows, the last error text and the LOG actions. SetUp gives
 * repository 1 a known path and password text, which the list has to carry back on every subnet
 * that refers to it.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "testing/db/permissions.h"

namespace gorvantrel::testing {
namespace {

class SubnetTest : public AdminAndClerkTest {
 protected:
  void SetUp() override {
    AdminAndClerkTest::SetUp();
    // The path is stored without a trailing backslash. The list reports it with one added, and the
    // password text exactly as stored.
    sql().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\srv\\master', SWREPPWD = '~scrambled~' WHERE SWREPID = 1");
  }

  // Every seeded subnet gets description 'desc', which later counts use to tell untouched rows
  // from saved ones.
  void AddSubnet(const std::wstring& subnet, std::int32_t swRepId) {
    sql().execute(
        L"INSERT INTO SUBNET (SUBNET, SUBNETDS, SUBNETMASK, IP, SWREPID) VALUES (?, 'desc', "
        L"'255.255.0.0', '10.0.0.1', ?)",
        {subnet, swRepId});
  }
  std::int64_t Count(const std::wstring& statement, const std::vector<tolmira::odbc::Value>& parameters = {}) {
    return sql().query_int64(statement, parameters).value_or(-1);
  }
  // Points the record at repository 1 and leaves mask and IP empty, so a save stores them as NULL.
  static SUBNETINFO Subnet(const std::wstring& subnet, const std::wstring& description = {}) {
    SUBNETINFO info;
    info.SUBNET = subnet;
    info.SUBNETDS = description;
    info.SWREP.SWREPID = 1;
    return info;
  }
  static std::vector<std::wstring> Names(const std::list<SUBNETINFO>& list) {
    std::vector<std::wstring> names;
    for (const SUBNETINFO& subnet : list) names.push_back(subnet.SUBNET);
    return names;
  }
};

TEST_P(SubnetTest, TheListComesInTextOrderWithEachSubnetsRepository) {
  std::list<SUBNETINFO>* list = nullptr;
  ASSERT_TRUE(server().GetSubnetList(db(), &list));
  ASSERT_EQ(list, &g_SubnetList);
  EXPECT_TRUE(list->empty());

  AddSubnet(L"9.0.0.255", 1);
  AddSubnet(L"10.1.0.255", 1);
  ASSERT_TRUE(server().GetSubnetList(db(), &list));
  EXPECT_EQ(Names(*list), (std::vector<std::wstring>{L"10.1.0.255", L"9.0.0.255"}));
  const SUBNETINFO& first = list->front();
  EXPECT_EQ(first.SUBNETDS, L"desc");
  EXPECT_EQ(first.SUBNETMASK, L"255.255.0.0");
  EXPECT_EQ(first.IP, L"10.0.0.1");
  EXPECT_EQ(first.SWREP.SWREPNAME, L"MASTER");
  EXPECT_EQ(first.SWREP.SWREPPATH, L"\\\\srv\\master\\");
  EXPECT_EQ(first.SWREP.SWREPPWD, L"~scrambled~");

  server().SetUser(L"");
  // Without a current user the list is refused, and the global list is emptied rather than left
  // with the previous rows.
  EXPECT_FALSE(server().GetSubnetList(db(), &list));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name not known!");
  EXPECT_TRUE(g_SubnetList.empty());
  server().SetUser(L"clerk");  // no right is needed to read
  // Reading needs no right, but a null output pointer is refused.
  EXPECT_FALSE(server().GetSubnetList(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid subnet list pointer");
}

TEST_P(SubnetTest, ASubnetWhoseRepositoryIsMissingStopsTheListThere) {
  AddSubnet(L"10.1.0.255", 1);
  AddSubnet(L"10.2.0.255", 42);  // no such repository
  AddSubnet(L"10.3.0.255", 1);
  std::list<SUBNETINFO>* list = nullptr;
  // The second subnet's repository 42 has no SWREPS row, so the list fails there. The first subnet
  // stays in the global list and the third is never added.
  EXPECT_FALSE(server().GetSubnetList(db(), &list));
  EXPECT_EQ(*server().GetLastErrorText(), L"No record is found in SWREPS table");
  ASSERT_EQ(list, &g_SubnetList);
  EXPECT_EQ(Names(*list), (std::vector<std::wstring>{L"10.1.0.255"}));
}

TEST_P(SubnetTest, SavingAddsOrChangesAndRenamesWithItsAuditRow) {
  SUBNETINFO info = Subnet(L"10.1.0.255", L"Head office");
  info.SUBNETMASK = L"255.255.0.0";
  // A null key adds a row, and the IP left empty is stored as NULL.
  ASSERT_TRUE(server().SetSubnet(db(), nullptr, &info));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SUBNET WHERE SUBNET = '10.1.0.255' AND IP IS NULL AND SWREPID = 1 AND "
                  L"SUBNETDS = 'Head office'"),
            1);

  const std::wstring key = L"10.1.0.255";
  SUBNETINFO renamed = Subnet(L"10.9.0.255");  // empty description: NULL
  // A key that names a row renames it. There is still one row, and its empty description and mask
  // are stored as NULL.
  ASSERT_TRUE(server().SetSubnet(db(), &key, &renamed));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SUBNET"), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SUBNET WHERE SUBNET = '10.9.0.255' AND SUBNETDS IS NULL AND "
                  L"SUBNETMASK IS NULL"),
            1);
  const std::wstring gone = L"10.7.0.255";
  ASSERT_TRUE(server().DeleteSubnet(db(), &gone));  // not there: still a success
  ASSERT_TRUE(server().DeleteSubnet(db(), &renamed.SUBNET));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SUBNET"), 0);
  // A modification is logged under its key, not the new name. A delete is logged with the name
  // given even when no row existed.
  EXPECT_EQ(LoggedActions(sql()),
            (std::vector<std::wstring>{L"Created subnet \"10.1.0.255\"", L"Modified subnet \"10.1.0.255\"",
                                       L"Deleted subnet \"10.7.0.255\"", L"Deleted subnet \"10.9.0.255\""}));

  // Index 1 is the SUBNET flag. With it off, adding the subnet again writes no LOG row.
  SetLogOption(sql(), 1, false);
  ASSERT_TRUE(server().SetSubnet(db(), nullptr, &info));
  EXPECT_EQ(LoggedActions(sql()).size(), 4u);
}

TEST_P(SubnetTest, ANameAnotherSubnetHoldsIsRefusedWithTheDuplicateKeyText) {
  AddSubnet(L"10.1.0.255", 1);
  AddSubnet(L"10.2.0.255", 1);
  const std::wstring first = L"10.1.0.255", unknown = L"10.5.0.255";
  const struct {
    const std::wstring* key;
    const wchar_t* name;
  } duplicates[] = {
      {nullptr, L"10.2.0.255"},   // a new subnet
      {&unknown, L"10.2.0.255"},  // a key that names no row adds
      {&first, L"10.2.0.255"},    // a rename
  };
  for (const auto& d : duplicates) {
    SUBNETINFO info = Subnet(d.name, L"changed");
    EXPECT_FALSE(server().SetSubnet(db(), d.key, &info));
    EXPECT_EQ(*server().GetLastErrorText(), DuplicateKeyRefusal(L"SUBNET"));
    // rfind from position 0 checks that the refusal text starts with the database's primary key
    // message.
    EXPECT_EQ(
        server().GetLastErrorText()->rfind(
            L"Violation of PRIMARY KEY constraint 'PK_SUBNET'. Cannot insert duplicate key in object 'SUBNET'", 0),
        0u);
  }
  // Both seeded rows still have description 'desc', so no refused save changed anything.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SUBNET WHERE SUBNETDS = 'desc'"), 2);
  // Keeping one's own name is no duplicate.
  SUBNETINFO same = Subnet(L"10.1.0.255", L"kept");
  EXPECT_TRUE(server().SetSubnet(db(), &first, &same));
}

TEST_P(SubnetTest, ChangesNeedTheSubnetRightOrAdministratorRights) {
  AddSubnet(L"10.1.0.255", 1);
  const std::wstring key = L"10.1.0.255";
  SUBNETINFO info = Subnet(L"10.1.0.255", L"changed");

  server().SetUser(L"clerk");
  EXPECT_FALSE(server().SetSubnet(db(), &key, &info));
  // The clerk has no SUBNET right, so saving and deleting are each refused with their own text.
  EXPECT_EQ(*server().GetLastErrorText(), L"clerk does not has the right to set subnet information.");
  EXPECT_FALSE(server().DeleteSubnet(db(), &key));
  EXPECT_EQ(*server().GetLastErrorText(), L"clerk does not has the right to delete subnet information.");
  server().SetUser(L"stranger");
  // A user with no PERMISS row at all gets a different text from a user who merely lacks the
  // right.
  EXPECT_FALSE(server().DeleteSubnet(db(), &key));
  EXPECT_EQ(*server().GetLastErrorText(), L"Failed to get permission info for stranger");
  server().SetUser(L"");
  EXPECT_FALSE(server().SetSubnet(db(), &key, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name not known!");
  // None of the refused calls changed the seeded row.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SUBNET WHERE SUBNETDS = 'desc'"), 1);

  server().SetUser(L"clerk");
  // The SUBNET right alone allows both saving and deleting.
  GrantRights(sql(), L"clerk", {L"SUBNET"});
  EXPECT_TRUE(server().SetSubnet(db(), &key, &info));
  EXPECT_TRUE(server().DeleteSubnet(db(), &key));

  const SUBNETINFO unnamed = Subnet(L"");
  const std::wstring empty;
  // Pointer and name checks run for a user who has the right, and each gives its own text.
  EXPECT_FALSE(server().SetSubnet(db(), &key, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid subnet pointer passed.");
  EXPECT_FALSE(server().SetSubnet(db(), &key, &unnamed));
  EXPECT_EQ(*server().GetLastErrorText(), L"Subnet name can not be empty.");
  EXPECT_FALSE(server().DeleteSubnet(db(), &empty));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid subnet info passed.");
}

// The TEST_P cases above run only through this instantiation for the fixture.
TOLMIRA_DB_TEST_SUITE(SubnetTest);

}  // namespace
}  // namespace gorvantrel::testing
