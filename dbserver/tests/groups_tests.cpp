// Group types: renaming one, and the values the clients hold in a group, on
// both engines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/clients_fixture.h"
#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

using Names = std::vector<std::wstring>;

// Every test runs as user anna, who is added in SetUp, so audit rows carry that name.
class GroupsTest : public GorvantrelTest {
 protected:
  void SetUp() override {
    GorvantrelTest::SetUp();
    AddUser(L"anna", false);
    server().SetUser(L"anna");
  }

  // The column name is spliced into the SQL and the group is bound as a parameter. The result is
  // nullopt when the value is NULL.
  std::optional<std::wstring> GroupTypeColumn(const wchar_t* column, const wchar_t* group) {
    return QueryText(sql(), std::wstring(L"SELECT ") + column + L" FROM GROUPTYPE WHERE GROUPNM = ?", {group});
  }

  // GROUPNM is set to a dummy value to show that ModifyGroupType takes the group from its separate
  // argument, not from info.
  BOOL Modify(const std::wstring& group, const std::wstring& label, const std::wstring& description) {
    GROUPTYPEINFO info;
    info.GROUPNM = L"ignored";
    info.GROUPDSC = label;
    info.USERDESC = description;
    return server().ModifyGroupType(db(), &group, &info);
  }

  // The values of the group with the label, or the last-error text.
  Names Values(const std::wstring& label) {
    std::list<std::wstring>* list = nullptr;
    // A failure becomes one "failed: " entry, so a single EXPECT_EQ compares either the values or
    // the error text.
    if (!server().GetGroupValueList(db(), &label, &list)) return {L"failed: " + *server().GetLastErrorText()};
    // A success that leaves the pointer null is the case of an unknown label.
    if (list == nullptr) return {L"no list"};
    EXPECT_EQ(list, &g_GroupValueList);
    return Names(list->begin(), list->end());
  }
};

// The group is found regardless of case ("GROUP1" matches group1). Each call logs the old and the
// new label, even when they are the same.
TEST_P(GroupsTest, RenamingAGroupTypeStoresItsLabelAndDescriptionAndLogsTheRename) {
  ASSERT_TRUE(Modify(L"GROUP1", L"Site", L"Where it stands"));
  EXPECT_EQ(GroupTypeColumn(L"GROUPDSC", L"group1"), L"Site");
  EXPECT_EQ(GroupTypeColumn(L"USERDESC", L"group1"), L"Where it stands");

  // Only the description: the same label on both sides. An empty
  // description is NULL, an empty label an empty text.
  ASSERT_TRUE(Modify(L"group1", L"Site", L""));
  EXPECT_EQ(GroupTypeColumn(L"USERDESC", L"group1"), std::nullopt);
  ASSERT_TRUE(Modify(L"group2", L"", L""));
  EXPECT_EQ(GroupTypeColumn(L"GROUPDSC", L"group2"), L"");
  // A group type that does not exist changes nothing and has no old label.
  ASSERT_TRUE(Modify(L"group9", L"Nowhere", L""));
  // All six group types are still there; no row was added for group9.
  EXPECT_EQ(sql().query_int64(L"SELECT COUNT(*) FROM GROUPTYPE"), 6);

  EXPECT_EQ(LoggedActions(sql()), (Names{
                                      L"Renamed group type \"Group 1\" to \"Site\"",
                                      L"Renamed group type \"Site\" to \"Site\"",
                                      L"Renamed group type \"Group 2\" to \"\"",
                                      L"Renamed group type \"\" to \"Nowhere\"",
                                  }));
  EXPECT_EQ(LoggedRows(sql()).front().user, L"anna");
}

TEST_P(GroupsTest, RenamingWritesNoLogRowWhenTheCategoryIsOffAndSurvivesABrokenLog) {
  SetLogOption(sql(), kLogClntMgrGrps, false);
  ASSERT_TRUE(Modify(L"group3", L"Floor", L""));
  EXPECT_TRUE(LoggedActions(sql()).empty());
  SetLogOption(sql(), kLogClntMgrGrps, true);
  BreakAuditLog(sql());
  EXPECT_TRUE(Modify(L"group3", L"Level", L""));
  EXPECT_EQ(GroupTypeColumn(L"GROUPDSC", L"group3"), L"Level");
}

// A null info is refused before the id is checked. A null id and an empty id give the same text.
TEST_P(GroupsTest, RenamingRefusesMissingArgumentsAndKeepsQuotesAsText) {
  const std::wstring group = L"group1", empty;
  EXPECT_FALSE(server().ModifyGroupType(db(), &group, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");
  const GROUPTYPEINFO info;
  EXPECT_FALSE(server().ModifyGroupType(db(), nullptr, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"Group ID can not be empty");
  EXPECT_FALSE(server().ModifyGroupType(db(), &empty, &info));
  EXPECT_EQ(*server().GetLastErrorText(), L"Group ID can not be empty");

  // Quotes and SQL-like text are stored exactly as given. Group2 is left untouched, which shows
  // the values are bound and not spliced into the statement.
  ASSERT_TRUE(Modify(L"group1", L"Owner's site", L"it's', userdesc = 'x"));
  EXPECT_EQ(GroupTypeColumn(L"GROUPDSC", L"group1"), L"Owner's site");
  EXPECT_EQ(GroupTypeColumn(L"USERDESC", L"group1"), L"it's', userdesc = 'x");
  EXPECT_EQ(GroupTypeColumn(L"USERDESC", L"group2"), std::nullopt);
}

// The label is looked up by GROUPDSC, so the renamed "Department" finds group2. Each value is
// listed once, in sorted order. NULL is left out, but the empty string that Charlie gets is listed
// first.
TEST_P(GroupsTest, GroupValuesComeOnceEachInOrderWithoutNull) {
  InsertSampleClients(sql());
  InsertClient(sql(), {L"0A0000000008", L"Hotel", L"", L"", L"Floor1"});
  sql().execute(L"UPDATE CLIENTS SET GROUP2 = '' WHERE CLNAME = 'Charlie'");
  sql().execute(L"UPDATE GROUPTYPE SET GROUPDSC = 'Department' WHERE GROUPNM = 'group2'");
  EXPECT_EQ(Values(L"Group 1"), (Names{L"North", L"South"}));
  EXPECT_EQ(Values(L"Department"), (Names{L"", L"Sales", L"Support"}));
  EXPECT_EQ(Values(L"Group 3"), (Names{L"Floor1", L"Floor2"}));
  // The hidden groups are listed too; nobody has a value there.
  EXPECT_EQ(Values(L"Group 5"), Names{});
}

// An unknown label is a success that leaves the caller's pointer unchanged. A null out-pointer is
// refused.
TEST_P(GroupsTest, AnUnknownLabelLeavesTheCallersPointerAlone) {
  const std::wstring label = L"No such label";
  std::list<std::wstring>* list = nullptr;
  ASSERT_TRUE(server().GetGroupValueList(db(), &label, &list));
  EXPECT_EQ(list, nullptr);
  EXPECT_FALSE(server().GetGroupValueList(db(), &label, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");
}

// GROUPNM is used as a column name, so only GROUP1 to GROUP6 are accepted. CLNAME is refused too,
// even though it is a real column of CLIENTS.
TEST_P(GroupsTest, AGroupNameThatIsNoClientColumnIsRefused) {
  InsertSampleClients(sql());
  sql().execute(L"INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC) VALUES ('clname from clients; --', 'Sneaky')");
  sql().execute(L"INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC) VALUES ('CLNAME', 'Names')");
  EXPECT_EQ(Values(L"Sneaky"),
            Names{L"failed: \"clname from clients; --\" is not a client group column (GROUP1 to GROUP6)"});
  EXPECT_EQ(Values(L"Names"), Names{L"failed: \"CLNAME\" is not a client group column (GROUP1 to GROUP6)"});
}

TOLMIRA_DB_TEST_SUITE(GroupsTest);

}  // namespace
}  // namespace gorvantrel::testing
