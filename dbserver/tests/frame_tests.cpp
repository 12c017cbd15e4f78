/*
 * Tests the shared frame of the database server object. GetGroupTypeList fills the global
 * g_GroupTypeList and hands back its address, so each caller sees one shared list that stays until
 * the next call refills it. The last-error text is likewise one string with a fixed address: a
 * failure overwrites it and a success leaves it alone. Constructing a server empties the global
 * lists and clears the current user. Two plain tests check that trace dumps go to the debug trace
 * sink and that server strings are looked up by id and formatted with their values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbserver/operations/DebugTrace.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

// Keeps the list's order, so comparing the result checks the order of the group types as well as
// their names.
std::vector<std::wstring> Names(const std::list<GROUPTYPEINFO>& list) {
  std::vector<std::wstring> names;
  for (const GROUPTYPEINFO& type : list) names.push_back(type.GROUPNM);
  return names;
}

class FrameTest : public GorvantrelTest {};

// The three types come sorted by their label in GROUPDSC, not by GROUPNM.
TEST_P(FrameTest, GroupTypesOfAFreshDatabaseAreTheFirstThreeByLabel) {
  std::list<GROUPTYPEINFO>* list = nullptr;
  ASSERT_TRUE(server().GetGroupTypeList(db(), &list));
  // The caller gets the address of the global list, not a copy, so it must not free or keep the
  // pointer past the next refill.
  ASSERT_EQ(list, &g_GroupTypeList);
  EXPECT_EQ(Names(*list), (std::vector<std::wstring>{L"group1", L"group2", L"group3"}));
  EXPECT_EQ(list->front().GROUPDSC, L"Group 1");
  EXPECT_EQ(list->front().USERDESC, L"");
  EXPECT_EQ(list->front().KAVRINGP, FALSE);

  sql().execute(L"UPDATE GROUPTYPE SET GROUPDSC = 'Area', USERDESC = 'where', KAVRINGP = 1 WHERE GROUPNM = 'group3'");
  // Giving group5 the label 'AAA', which would sort first, does not bring it in: only group1 to
  // group3 are listed, and 'Area' now puts group3 ahead of 'Group 1'.
  sql().execute(L"UPDATE GROUPTYPE SET GROUPDSC = 'AAA' WHERE GROUPNM = 'group5'");
  ASSERT_TRUE(server().GetGroupTypeList(db(), &list));
  EXPECT_EQ(Names(*list), (std::vector<std::wstring>{L"group3", L"group1", L"group2"}));
  EXPECT_EQ(list->front().USERDESC, L"where");
  EXPECT_EQ(list->front().KAVRINGP, TRUE);
}

// The global list is emptied before the null out-pointer is refused, so an earlier result is lost
// even though the call fails.
TEST_P(FrameTest, ANullListPointerFailsAndStillEmptiesTheList) {
  std::list<GROUPTYPEINFO>* list = nullptr;
  ASSERT_TRUE(server().GetGroupTypeList(db(), &list));
  ASSERT_FALSE(g_GroupTypeList.empty());
  EXPECT_FALSE(server().GetGroupTypeList(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"ppList pointer is not instantiated.");
  EXPECT_TRUE(g_GroupTypeList.empty());
}

// GetLastErrorText returns the same address on every call, so a pointer taken once always shows
// the current text.
TEST_P(FrameTest, AFailureSetsTheLastErrorTextAndASuccessLeavesIt) {
  const std::wstring* text = server().GetLastErrorText();
  EXPECT_EQ(*text, L"");
  std::list<GROUPTYPEINFO>* list = nullptr;

  // A default-constructed connection makes opening the recordset fail; the out-pointer stays null.
  DbConnection closed;  // never opened
  EXPECT_FALSE(server().GetGroupTypeList(&closed, &list));
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(server().GetLastErrorText(), text);
  EXPECT_EQ(*text, L"Error opening the GroupType Table Recordset");

  // A later success does not clear the earlier error text.
  EXPECT_TRUE(server().GetGroupTypeList(db(), &list));
  EXPECT_EQ(server().GetLastErrorText(), text);
  EXPECT_EQ(*text, L"Error opening the GroupType Table Recordset");

  // Text given as a string is stored in full (300 characters), but text taken from an exception is
  // cut to 255 characters.
  server().SetLastErrorText(std::wstring(300, L'x'));
  EXPECT_EQ(text->size(), 300u);
  server().SetLastErrorText(std::runtime_error(std::string(300, 'y')));
  EXPECT_EQ(*text, std::wstring(255, L'y'));
}

TEST_P(FrameTest, AResultListStaysValidUntilTheNextCallThatRefillsIt) {
  std::list<GROUPTYPEINFO>* first = nullptr;
  ASSERT_TRUE(server().GetGroupTypeList(db(), &first));
  const std::vector<std::wstring> before = Names(*first);

  // Other operations and a change in the table leave the list alone ...
  sql().execute(L"DELETE FROM GROUPTYPE WHERE GROUPNM = 'group2'");
  CLIENTINFO client;
  const std::wstring mac = L"00A0B0C0D0E0";
  ASSERT_TRUE(server().GetClientInfo(db(), &mac, &client));
  SWREPINFO* repository = nullptr;
  const std::wstring master = L"MASTER";
  ASSERT_TRUE(server().GetSWRepByName(db(), &master, &repository));
  EXPECT_EQ(Names(*first), before);

  // ... until the next call refills it under the same address.
  std::list<GROUPTYPEINFO>* second = nullptr;
  ASSERT_TRUE(server().GetGroupTypeList(db(), &second));
  EXPECT_EQ(second, first);
  EXPECT_EQ(Names(*first), (std::vector<std::wstring>{L"group1", L"group3"}));
}

// The lists are globals shared by every server object, so constructing a second one wipes results
// an earlier one handed out.
TEST_P(FrameTest, AConstructedServerStartsWithEmptyLists) {
  std::list<GROUPTYPEINFO>* list = nullptr;
  ASSERT_TRUE(server().GetGroupTypeList(db(), &list));
  g_ClientList.push_back({});
  TestDatabaseIF another;
  EXPECT_TRUE(g_GroupTypeList.empty());
  EXPECT_TRUE(g_ClientList.empty());
  EXPECT_EQ(another.GetCurrentUser(), L"");
}

// Each trace call sends exactly one text: a header line naming the method, then one tab-indented
// line per entry. An empty list gives the header alone.
TEST(FrameDumps, TraceDumpsWriteOneTextToTheDebugTrace) {
  std::vector<std::wstring> traces;
  SetDebugTraceSink([&](std::wstring_view text) { traces.emplace_back(text); });
  CDatabaseIF server;
  CLIENTINFO one, two;
  one.CLNAME = L"alpha";
  two.CLNAME = L"beta";
  server.TraceClientList({one, two});
  server.TraceStringList({L"x", L"y"});
  server.TraceStringList({});
  // The sink captures the local vector by reference, so it is removed before that vector goes out
  // of scope.
  SetDebugTraceSink({});
  EXPECT_EQ(traces, (std::vector<std::wstring>{L"CDatabaseIF::TraceClientList():\n\talpha\n\tbeta\n",
                                               L"CDatabaseIF::TraceStringList():\n\tx\n\ty\n",
                                               L"CDatabaseIF::TraceStringList():\n"}));
}

// Ids 3 and 128 have no text and give an empty string.
TEST(StringTable, TextsComeByIdAndTakeTheirValues) {
  const struct {
    unsigned id;
    const wchar_t* text;
  } cases[] = {
      {1, L"Moved client \"%s\" from group \"%s\" to group \"%s\""},
      {61, L"Fault permiss type"},
      {65, L"\"%s\" isn't an administrator"},
      {99, L"%s client security "},
      {111, L"Client"},
      {127, L"IP Range walking database connection time out"},
      {3, L""},
      {128, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadServerString(c.id), c.text) << c.id;
  // Format string 78 takes the text of string 122 as its single value.
  EXPECT_EQ(FormatServerString(78, LoadServerString(122)), L"Failed to open \"SWREP\" recordset");
  EXPECT_EQ(FormatServerString(1, L"pc1", L"Unassigned", L"North"),
            L"Moved client \"pc1\" from group \"Unassigned\" to group \"North\"");
}

TOLMIRA_DB_TEST_SUITE(FrameTest);

}  // namespace
}  // namespace gorvantrel::testing
