// The client tree: group nodes below a position and the clients at one, on
// both engines, over the sample clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/clients_fixture.h"
#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

// Fixture with a view Sites whose levels are group1, group2 and group3, and the non-administrator
// anna, whose view is Sites, made the current user; a call without a view name therefore walks
// Sites.
class TreeTest : public GorvantrelTest {
 protected:
  void SetUp() override {
    GorvantrelTest::SetUp();
    AddView(L"Sites", L"group1", L"group2", L"group3");
    AddUser(L"anna", false, L"Sites");
    server().SetUser(L"anna");
  }

  // The node values below the position, or the last-error text on failure.
  std::vector<std::wstring> Nodes(std::vector<std::wstring> values) {
    // path holds pointers into values, which lives until this method returns, so the pointers stay
    // valid for every use of path.
    const GROUPPATH path = Path(values);
    std::list<GROUPNODEINFO>* list = nullptr;
    // A refusal comes back as one entry, "failed: " plus the last-error text, so a test compares
    // successes and refusals with the same EXPECT_EQ.
    if (!server().GetGroupNodeList(db(), &path, &list)) return {L"failed: " + *server().GetLastErrorText()};
    // The result is the shared g_GroupNodeList rather than a fresh list, so its values are copied
    // out before another call.
    EXPECT_EQ(list, &g_GroupNodeList);
    std::vector<std::wstring> nodes;
    for (const GROUPNODEINFO& node : *list) {
      EXPECT_EQ(node.RESERVED, L"");
      nodes.push_back(node.VALUE);
    }
    return nodes;
  }

  // The names of the clients at the position, or the last-error text.
  std::vector<std::wstring> Clients(std::vector<std::wstring> values, const std::wstring* viewName = nullptr) {
    const GROUPPATH path = Path(values);
    std::list<CLIENTINFO>* list = nullptr;
    // A null viewName asks for the current user's view.
    if (!server().GetClientList(db(), viewName, &path, &list)) return {L"failed: " + *server().GetLastErrorText()};
    EXPECT_EQ(list, &g_ClientList);
    std::vector<std::wstring> names;
    for (const CLIENTINFO& client : *list) names.push_back(client.CLNAME);
    return names;
  }

 private:
  // The path of the leading values; the strings live in the caller's vector.
  static GROUPPATH Path(const std::vector<std::wstring>& values) {
    // Slots past values.size() keep their default; values must not hold more entries than GROUP
    // has slots, since level is not bounded by it.
    GROUPPATH path;
    for (std::size_t level = 0; level < values.size(); ++level) path.GROUP[level] = &values[level];
    return path;
  }
};

using Names = std::vector<std::wstring>;

// Nodes come sorted with Unassigned after them, a path value matches regardless of case, and an
// unknown value gives an empty list rather than a refusal.
TEST_P(TreeTest, NodesComeInOrderWithUnassignedLastAtEveryLevel) {
  InsertSampleClients(sql());
  const struct {
    Names path;
    Names nodes;
  } cases[] = {
      {{}, {L"North", L"South", L"Unassigned"}},
      {{L"North"}, {L"Sales", L"Unassigned"}},
      {{L"North", L"Sales"}, {L"Floor1", L"Unassigned"}},
      {{L"South", L"Support"}, {L"Floor2"}},
      {{L"unASSIGNED"}, {L"Unassigned"}},
      {{L"West"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Nodes(c.path), c.nodes) << ::testing::PrintToString(c.path);
}

TEST_P(TreeTest, AnEmptyTableHasNoNodesAndClientsWithoutGroupsOnlyUnassigned) {
  EXPECT_EQ(Nodes({}), Names{});
  // A client with no group values is what makes the root show Unassigned.
  InsertClient(sql(), {L"0A0000000005", L"Echo", L"", L"", L""});
  EXPECT_EQ(Nodes({}), Names{L"Unassigned"});
}

TEST_P(TreeTest, AGroupValueSpelledUnassignedIsANodeButChoosingItSelectsNull) {
  InsertClient(sql(), {L"0A0000000008", L"Hotel", L"Unassigned", L"Text", L""});
  InsertClient(sql(), {L"0A0000000005", L"Echo", L"", L"", L""});
  // A stored value spelled Unassigned and a missing one both appear as Unassigned, so the root
  // shows the name twice.
  EXPECT_EQ(Nodes({}), (Names{L"Unassigned", L"Unassigned"}));
  EXPECT_EQ(Nodes({L"Unassigned"}), Names{L"Unassigned"});
  // Choosing Unassigned selects the client without a value, so Hotel, whose group1 text is
  // Unassigned, is not listed.
  EXPECT_EQ(Clients({L"Unassigned"}), Names{L"Echo"});
}

TEST_P(TreeTest, NodeListRefusalsLeaveTheListEmpty) {
  InsertSampleClients(sql());
  ASSERT_EQ(Nodes({}).size(), 3u);
  // Sites has three levels, so a full three-value path leaves no level to list.
  EXPECT_EQ(Nodes({L"North", L"Sales", L"Floor1"}),
            Names{L"failed: Reach out the max level, no next level to be filled"});
  // The refusal leaves the shared list empty rather than holding the root nodes read above.
  EXPECT_TRUE(g_GroupNodeList.empty());

  const GROUPPATH root;
  EXPECT_FALSE(server().GetGroupNodeList(db(), &root, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid ppList pointer");
  // An empty user name, and then a user whose PERMISS row names no view, are each refused with
  // their own text.
  server().SetUser(L"");
  EXPECT_EQ(Nodes({}), Names{L"failed: User name not known!"});
  AddUser(L"bert", false);
  server().SetUser(L"bert");
  EXPECT_EQ(Nodes({}), Names{L"failed: ERROR: Current view not set!"});
}

TEST_P(TreeTest, ViewsOfOneTwoAndThreeLevelsListTheClientsAtEachPosition) {
  InsertSampleClients(sql());
  // Departments has the one level group2; Floors puts group3 before group1, so its paths name a
  // floor first and then a site.
  AddView(L"Departments", L"group2", L"", L"");
  AddView(L"Floors", L"group3", L"group1", L"");
  // departments is lowercase while the view is stored as Departments, so a named view matches
  // regardless of case.
  const std::wstring departments = L"departments", floors = L"Floors", sites = L"Sites";
  const struct {
    const std::wstring* view;
    Names path;
    Names clients;
  } cases[] = {
      {nullptr, {}, {L"Alpha", L"Bravo", L"Charlie", L"Delta", L"Echo", L"Golf"}},
      {nullptr, {L"North"}, {L"Alpha", L"Bravo", L"Charlie", L"Golf"}},
      {nullptr, {L"North", L"Unassigned"}, {L"Charlie"}},
      {nullptr, {L"north", L"SALES", L"Floor1"}, {L"Alpha", L"Golf"}},
      {nullptr, {L"North", L"Sales", L"Unassigned"}, {L"Bravo"}},
      {&sites, {L"South", L"Support", L"Floor2"}, {L"Delta"}},
      {&departments, {L"Sales"}, {L"Alpha", L"Bravo", L"Golf"}},
      {&departments, {L"Unassigned"}, {L"Charlie", L"Echo"}},
      {&floors, {L"Floor1", L"North"}, {L"Alpha", L"Golf"}},
      {&floors, {L"Unassigned", L"North"}, {L"Bravo", L"Charlie"}},
      {&floors, {L"Unassigned", L"Unassigned"}, {L"Echo"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Clients(c.path, c.view), c.clients)
        << (c.view != nullptr ? *c.view : L"current") << " " << ::testing::PrintToString(c.path);
  }
  // A named view takes the place of the current one in the shared record.
  Clients({}, &floors);
  EXPECT_EQ(g_CurrentView.VIEWNAME, L"Floors");
}

TEST_P(TreeTest, AListedClientCarriesItsRowAndNoLicenceFields) {
  InsertSampleClients(sql());
  // Delta gets values in several kinds of column, OSLICKEY among them, so the checks below show
  // which ones a listed entry carries.
  sql().execute(
      L"UPDATE CLIENTS SET OSLICKEY = 'key', CUSTOM2 = 'rack 4', DNS = 1, CLIENTID = 42, WINS2 = '10.0.0.9' "
      L"WHERE CLNAME = 'Delta'");
  const std::wstring south = L"South";
  // Only GROUP[0] is set, so the path is the single level South.
  GROUPPATH path;
  path.GROUP[0] = &south;
  std::list<CLIENTINFO>* list = nullptr;
  ASSERT_TRUE(server().GetClientList(db(), nullptr, &path, &list));
  ASSERT_EQ(list->size(), 1u);
  const CLIENTINFO& delta = list->front();
  EXPECT_EQ(delta.CLMACADD, L"0A0000000004");
  EXPECT_EQ(delta.GROUP[1], L"Support");
  EXPECT_EQ(delta.GROUP[3], L"");
  EXPECT_EQ(delta.OS, L"CE");
  EXPECT_EQ(delta.FLASHSZ, 16);
  EXPECT_EQ(delta.MEM, 32);
  EXPECT_EQ(delta.CUSTOM2, L"rack 4");
  EXPECT_EQ(delta.DNS, TRUE);
  EXPECT_EQ(delta.CLIENTID, 42);
  EXPECT_EQ(delta.WINS2, L"10.0.0.9");
  // IPADDR and OSLICKEY come back empty in a listed entry, OSLICKEY even though the row holds
  // 'key'.
  EXPECT_EQ(delta.IPADDR, L"");
  EXPECT_EQ(delta.OSLICKEY, L"");
}

TEST_P(TreeTest, AClientDeletedWhileListedReadsBackAsDeleted) {
  InsertSampleClients(sql());
  AddUser(L"root", true);
  ASSERT_EQ(Clients({L"South"}), Names{L"Delta"});
  // The MAC is copied so it stays valid whatever later calls do to g_ClientList.
  const std::wstring listed = g_ClientList.front().CLMACADD;

  server().SetUser(L"root");
  ASSERT_TRUE(server().DeleteClient(db(), &listed));
  // client starts as the listed entry, so the checks below show GetClientInfo overwriting its
  // fields.
  CLIENTINFO client = g_ClientList.front();
  ASSERT_TRUE(server().GetClientInfo(db(), &listed, &client));
  // For a MAC that no longer has a row the call still succeeds, and the record comes back named
  // Deleted with an empty MAC.
  EXPECT_EQ(client.CLNAME, L"Deleted");
  EXPECT_EQ(client.CLMACADD, L"");
}

TEST_P(TreeTest, ValuesWithQuotesAreMatchedAsValues) {
  InsertClient(sql(), {L"0A0000000009", L"India", L"O'Hare", L"", L""});
  InsertClient(sql(), {L"0A000000000A", L"Juliet", L"x' or '1'='1", L"", L""});
  // The apostrophes neither break a statement nor widen a condition: each value matches only its
  // own client.
  EXPECT_EQ(Nodes({}), (Names{L"O'Hare", L"x' or '1'='1"}));
  EXPECT_EQ(Clients({L"O'Hare"}), Names{L"India"});
  EXPECT_EQ(Clients({L"x' or '1'='1"}), Names{L"Juliet"});
}

TEST_P(TreeTest, AViewLevelThatIsNoGroupColumnNeverEntersAStatement) {
  InsertSampleClients(sql());
  const struct {
    const wchar_t* level;
  } cases[] = {{L"CLNAME"}, {L"GROUP1 from clients; delete from clients; --"}, {L"group7"}};
  for (const auto& c : cases) {
    // Each pass writes into the Sites view a level name that is none of GROUP1 to GROUP6.
    sql().execute(L"UPDATE CLNTVIEW SET GROUP1 = ? WHERE VIEWNAME = 'Sites'", {c.level});
    const std::wstring refusal = L"\"" + std::wstring(c.level) + L"\" is not a client group column (GROUP1 to GROUP6)";
    EXPECT_EQ(Nodes({}), Names{L"failed: " + refusal});
    EXPECT_EQ(Clients({L"North"}), Names{L"failed: " + refusal});
  }
  // All six sample clients remain, so the DELETE text in the level name never ran.
  EXPECT_EQ(sql().query_int64(L"SELECT COUNT(*) FROM CLIENTS"), 6);
  // A view with fewer levels than asked for has no column to list.
  sql().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1', GROUP2 = NULL WHERE VIEWNAME = 'Sites'");
  // The NULL level is reported as an empty name in the same refusal.
  EXPECT_EQ(Nodes({L"North"}), Names{L"failed: \"\" is not a client group column (GROUP1 to GROUP6)"});
}

TEST_P(TreeTest, ClientListRefusalsNameTheirCause) {
  const GROUPPATH root;
  EXPECT_FALSE(server().GetClientList(db(), nullptr, &root, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid ppList pointer");
  const std::wstring missing = L"Nowhere";
  EXPECT_EQ(Clients({}, &missing), Names{L"failed: Failed to get view info"});
  // With no view in any PERMISS row, a call without a view name has no current view to use.
  sql().execute(L"UPDATE PERMISS SET VIEWNAME = NULL");
  EXPECT_EQ(Clients({}), Names{L"failed: ERROR: failed to get current view!"});
  server().SetUser(L"");
  EXPECT_EQ(Clients({}), Names{L"failed: User name not known!"});
}

TOLMIRA_DB_TEST_SUITE(TreeTest);

}  // namespace
}  // namespace gorvantrel::testing
