/*
 * Tests for reading views: the logged-on user's current view through the VIEWNAME stored in
 * PERMISS, a view looked up by name, and the group label lookups in both directions. A successful
 * read returns a pointer to the one shared record g_CurrentView, so reading a view by name
 * overwrites what a previous current-view read returned. With resolution on, group names become
 * their GROUPTYPE labels, and LEVELS counts the leading labels that were found. The tests also
 * check that another user's private view is withdrawn from PERMISS, and that kept recordsets drop
 * a connection once it is closed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;
using Triple = CDatabaseIF::GroupTriple;

class ViewReadTest : public GorvantrelTest {
 protected:
  // Returns nullopt when no PERMISS row is fetched for the user; otherwise returns whatever
  // get_text gives for VIEWNAME.
  std::optional<std::wstring> AssignedView(const std::wstring& user) {
    odbc::Statement row(sql(), L"SELECT VIEWNAME FROM PERMISS WHERE USERID = ?");
    row.execute({user});
    return row.fetch() ? row.get_text(1) : std::nullopt;
  }
};

// Each case fails in a different way: no logged-on user, a null output pointer, an unknown user, a
// user with no assigned view, and an assigned view that CLNTVIEW lacks. Each case has its own
// exact text, note the trailing space on the last one.
TEST_P(ViewReadTest, TheCurrentViewIsRefusedWithTheTextOfItsCase) {
  AddUser(L"anna", false);
  AddUser(L"bert", false, L"Nowhere");
  tag_VIEWINFO* view = nullptr;
  const struct {
    const wchar_t* user;
    bool viewPointer;
    const wchar_t* text;
  } cases[] = {
      {L"", true, L"Current logged on user info not available"},
      {L"anna", false, L"UnInitialised ViewInfo pointer"},
      {L"carl", true, L"Invalid user ID"},
      {L"anna", true, L"anna does not have an assigned view.  Please select a view in the Client Manager."},
      {L"bert", true, L"Nowhere does not exist in clntview table "},
  };
  for (const auto& c : cases) {
    server().SetUser(c.user);
    EXPECT_FALSE(server().GetCurrentViewInfo(db(), c.viewPointer ? &view : nullptr, TRUE));
    EXPECT_EQ(*server().GetLastErrorText(), c.text);
    // A failed read never sets the output pointer.
    EXPECT_EQ(view, nullptr);
  }
}

// The labels come from GROUPTYPE ("group1" becomes "Group 1"). LEVELS is 2 because the first two
// labels are found. A public view carries an empty USERID.
TEST_P(ViewReadTest, ThePublicViewOfTheUserComesWithItsLabelsAndLevels) {
  AddView(L"Sites", L"group1", L"group3", L"");
  AddUser(L"anna", false, L"Sites");
  server().SetUser(L"anna");
  tag_VIEWINFO* view = nullptr;

  ASSERT_TRUE(server().GetCurrentViewInfo(db(), &view, TRUE));
  ASSERT_EQ(view, &g_CurrentView);
  EXPECT_EQ(view->VIEWNAME, L"Sites");
  EXPECT_EQ(view->GROUP, (Triple{L"group1", L"group3", L""}));
  EXPECT_EQ(view->GROUPDSC, (Triple{L"Group 1", L"Group 3", L""}));
  EXPECT_EQ(view->LEVELS, 2);
  EXPECT_EQ(view->PUBLIC, TRUE);
  EXPECT_EQ(view->USERID, L"");

  // Without resolution the labels are the group names, as the client tree needs them.
  ASSERT_TRUE(server().GetCurrentViewInfo(db(), &view, FALSE));
  // With resolution off, GROUPDSC holds the raw group names instead of labels.
  EXPECT_EQ(view->GROUPDSC, (Triple{L"group1", L"group3", L""}));
}

// Traced cases: with an empty GROUP1 the count is 0 even though group2 resolves. "GROUP2" matches
// regardless of case, so all three labels are found and the count is 3. group4 yields an empty
// label, which stops the count at 1 even though the third label is found. The unknown "nothing"
// also stops the count at 1.
TEST_P(ViewReadTest, LevelsCountTheLeadingLabels) {
  const struct {
    const wchar_t* group1;
    const wchar_t* group2;
    const wchar_t* group3;
    Triple labels;
    int levels;
  } cases[] = {
      {L"", L"", L"", {}, 0},
      {L"", L"group2", L"", {L"", L"Group 2", L""}, 0},
      {L"GROUP2", L"group1", L"group2", {L"Group 2", L"Group 1", L"Group 2"}, 3},
      {L"group1", L"group4", L"group2", {L"Group 1", L"", L"Group 2"}, 1},
      {L"group1", L"nothing", L"", {L"Group 1", L"", L""}, 1},
  };
  AddUser(L"anna", false);
  server().SetUser(L"anna");
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own view name, so views added earlier never collide.
    const std::wstring name = L"view" + std::to_wstring(n++);
    AddView(name, c.group1, c.group2, c.group3);
    tag_VIEWINFO* view = nullptr;
    // n has already been incremented, so the streamed value is the 1-based case number.
    ASSERT_TRUE(server().GetViewInfo(db(), &name, &view, TRUE)) << n;
    EXPECT_EQ(view->GROUPDSC, c.labels) << n;
    EXPECT_EQ(view->LEVELS, c.levels) << n;
  }
}

// The owner "ANNA" matches the user "anna" regardless of case, so her private view is read. Once
// her row points at bert's private view, the first read fails with one text and clears her PERMISS
// VIEWNAME. The next read then fails as a user with no view.
TEST_P(ViewReadTest, AnotherUsersPrivateViewIsWithdrawnAndOnesOwnIsKeptWhateverTheCase) {
  AddView(L"Mine", L"group2", L"", L"", L"ANNA");
  AddView(L"Bert's", L"group1", L"", L"", L"bert");
  AddUser(L"anna", false, L"Mine");
  server().SetUser(L"anna");
  tag_VIEWINFO* view = nullptr;
  ASSERT_TRUE(server().GetCurrentViewInfo(db(), &view, TRUE));
  EXPECT_EQ(view->VIEWNAME, L"Mine");
  EXPECT_EQ(view->PUBLIC, FALSE);
  EXPECT_EQ(view->GROUPDSC[0], L"Group 2");

  sql().execute(L"UPDATE PERMISS SET VIEWNAME = 'Bert''s' WHERE USERID = 'anna'");
  view = nullptr;
  EXPECT_FALSE(server().GetCurrentViewInfo(db(), &view, TRUE));
  EXPECT_EQ(*server().GetLastErrorText(), L"The current view has not been set of the user anna");
  EXPECT_EQ(AssignedView(L"anna"), std::nullopt);
  EXPECT_FALSE(server().GetCurrentViewInfo(db(), &view, TRUE));
  EXPECT_EQ(*server().GetLastErrorText(),
            L"anna does not have an assigned view.  Please select a view in the Client Manager.");
  EXPECT_EQ(view, nullptr);
}

// The lookup by name ignores case, and it fills the same record as the current view, so `current`
// now shows "Private". Unlike the current-view read, which leaves USERID empty, this read carries
// the owner in USERID. With resolution off, LEVELS still counts 2.
TEST_P(ViewReadTest, AViewByNameCarriesItsOwnerAndSharesTheRecordWithTheCurrentView) {
  AddView(L"Private", L"group3", L"group1", L"", L"bert");
  AddView(L"Public", L"group1", L"", L"");
  AddUser(L"anna", false, L"Public");
  server().SetUser(L"anna");
  tag_VIEWINFO* current = nullptr;
  ASSERT_TRUE(server().GetCurrentViewInfo(db(), &current, TRUE));

  const std::wstring name = L"private";  // names compare without regard to case
  tag_VIEWINFO* view = nullptr;
  ASSERT_TRUE(server().GetViewInfo(db(), &name, &view, FALSE));
  EXPECT_EQ(view, current);
  EXPECT_EQ(current->VIEWNAME, L"Private");
  EXPECT_EQ(view->USERID, L"bert");
  EXPECT_EQ(view->PUBLIC, FALSE);
  EXPECT_EQ(view->GROUPDSC, (Triple{L"group3", L"group1", L""}));
  EXPECT_EQ(view->LEVELS, 2);

  // A missing name, an empty name and an empty user each fail with their own text. The
  // missing-name text keeps a trailing space.
  const std::wstring missing = L"Gone", empty;
  EXPECT_FALSE(server().GetViewInfo(db(), &missing, &view, TRUE));
  EXPECT_EQ(*server().GetLastErrorText(), L"Gone does not exist in clntview table ");
  EXPECT_FALSE(server().GetViewInfo(db(), &empty, &view, TRUE));
  EXPECT_EQ(*server().GetLastErrorText(), L"View name can not be empty");
  server().SetUser(L"");
  EXPECT_FALSE(server().GetViewInfo(db(), &name, &view, TRUE));
  EXPECT_EQ(*server().GetLastErrorText(), L"Current logged on user info not available");
}

// group2 and group5 both get the label "Site". Looking up labels: "GROUP2" matches, an empty name
// gives an empty label, and group5 is never matched, so its slot keeps "keep". Looking up names:
// "site" maps only to group2, and an unknown label gives an empty name.
TEST_P(ViewReadTest, GroupLookupsIgnoreCaseAndNeverMatchTheHiddenGroups) {
  sql().execute(L"UPDATE GROUPTYPE SET GROUPDSC = 'Site' WHERE GROUPNM IN ('group2', 'group5')");
  Triple labels{L"keep", L"keep", L"keep"};
  ASSERT_TRUE(server().LookupGroupDescs(db(), {L"GROUP2", L"", L"group5"}, labels));
  EXPECT_EQ(labels, (Triple{L"Site", L"", L"keep"}));

  Triple names{};
  ASSERT_TRUE(server().LookupGroupNames(db(), {L"site", L"Group 3", L"Nothing"}, names));
  EXPECT_EQ(names, (Triple{L"group2", L"group3", L""}));

  // A default-constructed connection was never opened, so the GROUPTYPE recordset cannot open and
  // the call fails with that text.
  DbConnection closed;
  EXPECT_FALSE(server().LookupGroupNames(&closed, {L"site", L"", L""}, names));
  EXPECT_EQ(*server().GetLastErrorText(), L"Error opening the grouptype Recordset");
}

// After a read, a kept PERMISS recordset exists but is closed. Destroying the connection detaches
// the kept sets, so their database is null and reopening the kept CLNTVIEW set throws. The next
// read binds the kept sets to the connection in use.
TEST_P(ViewReadTest, KeptRecordsetsOfAClosedConnectionAreNeverUsedAgain) {
  AddView(L"Sites", L"group1", L"", L"");
  AddUser(L"anna", false, L"Sites");
  server().SetUser(L"anna");
  tag_VIEWINFO* view = nullptr;
  auto first = OpenConnection();
  ASSERT_TRUE(server().GetCurrentViewInfo(first.get(), &view, TRUE));
  ASSERT_NE(server().KeptPermissSet(), nullptr);
  EXPECT_FALSE(server().KeptPermissSet()->IsOpen());

  first.reset();  // what CloseDatabase does
  EXPECT_EQ(server().KeptPermissSet()->GetDatabase(), nullptr);
  EXPECT_THROW(server().KeptClntViewSet()->Open(), odbc::Error);

  ASSERT_TRUE(server().GetCurrentViewInfo(db(), &view, TRUE));
  EXPECT_EQ(server().KeptPermissSet()->GetDatabase(), db());
}

TOLMIRA_DB_TEST_SUITE(ViewReadTest);

}  // namespace
}  // namespace gorvantrel::testing
