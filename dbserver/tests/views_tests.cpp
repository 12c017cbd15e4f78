// Client views: the list, the user's choice, creating, changing and deleting,
// on both engines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/clients_fixture.h"
#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

using Triple = CDatabaseIF::GroupTriple;
using Names = std::vector<std::wstring>;

// A stored CLNTVIEW row: GROUP1 to GROUP3 and USERID, NULL as nullopt.
struct StoredView {
  // Each field is nullopt where the column holds SQL NULL.
  std::optional<std::wstring> group1, group2, group3, owner;
  bool operator==(const StoredView&) const = default;
};

// googletest picks up this overload to print StoredView values in failure messages.
void PrintTo(const StoredView& view, std::ostream* out) {
  *out << ::testing::PrintToString(view.group1) << ", " << ::testing::PrintToString(view.group2) << ", "
       << ::testing::PrintToString(view.group3) << ", owner " << ::testing::PrintToString(view.owner);
}

class ViewsTest : public GorvantrelTest {
 protected:
  // The tests below treat root, added with the flag true, as an administrator. anna holds
  // CRTCLVWS, the right that the tests show governs private views, and carl holds no right. All
  // three start on "All Clients".
  void SetUp() override {
    GorvantrelTest::SetUp();
    AddUser(L"root", true, L"All Clients");
    AddUser(L"anna", false, L"All Clients");
    GrantRight(sql(), L"anna", L"CRTCLVWS");
    AddUser(L"carl", false, L"All Clients");
  }

  std::optional<std::wstring> AssignedView(const std::wstring& user) {
    return QueryText(sql(), L"SELECT VIEWNAME FROM PERMISS WHERE USERID = ?", {user});
  }

  std::optional<StoredView> Stored(const std::wstring& name) {
    // The row is looked for first, so a missing view gives nullopt as a whole rather than a record
    // of all-NULL columns.
    if (!QueryText(sql(), L"SELECT VIEWNAME FROM CLNTVIEW WHERE VIEWNAME = ?", {name})) return std::nullopt;
    const auto column = [&](const wchar_t* column) {
      return QueryText(sql(), std::wstring(L"SELECT ") + column + L" FROM CLNTVIEW WHERE VIEWNAME = ?", {name});
    };
    return StoredView{column(L"GROUP1"), column(L"GROUP2"), column(L"GROUP3"), column(L"USERID")};
  }

  // Only the name, the labels and the public flag are set. SetView takes labels, not group names,
  // so GROUP, LEVELS and USERID keep their defaults.
  static tag_VIEWINFO View(const std::wstring& name, const Triple& labels, bool isPublic) {
    tag_VIEWINFO view;
    view.VIEWNAME = name;
    view.GROUPDSC = labels;
    view.PUBLIC = isPublic ? TRUE : FALSE;
    return view;
  }

  // name selects the stored view to change. info carries the name and content it should have
  // afterwards, which lets a call rename as well as edit.
  BOOL Set(const std::wstring& user, const std::wstring& name, const tag_VIEWINFO& info) {
    server().SetUser(user);
    return server().SetView(db(), &name, &info);
  }
};

// The list holds the public views and the user's own private views, sorted by name. bert's private
// view is left out. "All Clients" is present without groups, so its labels are all empty. A
// private view is listed with an empty USERID. "Gap" has an empty GROUP1, so its LEVELS is 0.
TEST_P(ViewsTest, AUserListsThePublicViewsAndOwnPrivateOnesByName) {
  AddView(L"Zones", L"group1", L"group2", L"");
  AddView(L"Mine", L"group3", L"", L"", L"ANNA");
  AddView(L"bert's", L"group1", L"", L"", L"bert");
  AddView(L"Gap", L"", L"group2", L"");
  server().SetUser(L"anna");
  std::list<tag_VIEWINFO>* list = nullptr;
  ASSERT_TRUE(server().GetViewList(db(), &list));
  // The list handed out is the shared g_ViewList.
  ASSERT_EQ(list, &g_ViewList);

  Names names;
  for (const tag_VIEWINFO& view : *list) names.push_back(view.VIEWNAME);
  EXPECT_EQ(names, (Names{L"All Clients", L"Gap", L"Mine", L"Zones"}));
  const auto find = [&](const wchar_t* name) {
    for (const tag_VIEWINFO& view : *list) {
      if (view.VIEWNAME == name) return view;
    }
    // A missing name yields a default record, so the field checks fail instead of the test
    // crashing.
    return tag_VIEWINFO{};
  };
  const tag_VIEWINFO zones = find(L"Zones"), mine = find(L"Mine"), gap = find(L"Gap");
  EXPECT_EQ(zones.GROUP, (Triple{L"group1", L"group2", L""}));
  EXPECT_EQ(zones.GROUPDSC, (Triple{L"Group 1", L"Group 2", L""}));
  EXPECT_EQ(zones.LEVELS, 2);
  EXPECT_EQ(zones.PUBLIC, TRUE);
  EXPECT_EQ(mine.PUBLIC, FALSE);
  EXPECT_EQ(mine.USERID, L"");
  EXPECT_EQ(mine.LEVELS, 1);
  EXPECT_EQ(gap.LEVELS, 0);
  EXPECT_EQ(find(L"All Clients").GROUPDSC, Triple{});

  server().SetUser(L"");
  EXPECT_FALSE(server().GetViewList(db(), &list));
  EXPECT_EQ(*server().GetLastErrorText(), L"The user name field can not be empty.");
}

TEST_P(ViewsTest, AFailedLabelLookupHandsOutTheViewsReadBeforeIt) {
  AddView(L"Zones", L"group1", L"", L"");
  sql().execute(L"ALTER TABLE GROUPTYPE RENAME TO GROUPTYPE_MOVED");
  server().SetUser(L"anna");
  std::list<tag_VIEWINFO>* list = nullptr;
  // With GROUPTYPE renamed, resolving the labels of "Zones" fails. The list still holds the views
  // added before that failure, here only "All Clients".
  EXPECT_FALSE(server().GetViewList(db(), &list));
  EXPECT_EQ(*server().GetLastErrorText(), L"Error opening the grouptype Recordset");
  ASSERT_EQ(list, &g_ViewList);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().VIEWNAME, L"All Clients");
}

TEST_P(ViewsTest, ChoosingAViewChangesOnlyTheUsersOwnRow) {
  // The name contains quotes and SQL-like text. It must be stored verbatim in anna's row only,
  // while carl and root keep "All Clients".
  const std::wstring name = L"Nobody's view', viewname = 'x";
  server().SetUser(L"anna");
  ASSERT_TRUE(server().SetCurrentView(db(), &name));
  EXPECT_EQ(AssignedView(L"anna"), name);
  EXPECT_EQ(AssignedView(L"carl"), L"All Clients");
  EXPECT_EQ(AssignedView(L"root"), L"All Clients");

  const std::wstring empty;
  const struct {
    const wchar_t* user;
    const std::wstring* name;
    const wchar_t* text;
  } refusals[] = {
      {L"", &name, L"Current logged on user info not available"},
      {L"anna", nullptr, L"NULL pointer is passed."},
      {L"anna", &empty, L"View name can not be empty."},
  };
  // Each refusal has its own text, and none of them changes anna's assignment.
  for (const auto& r : refusals) {
    server().SetUser(r.user);
    EXPECT_FALSE(server().SetCurrentView(db(), r.name));
    EXPECT_EQ(*server().GetLastErrorText(), r.text);
  }
  EXPECT_EQ(AssignedView(L"anna"), name);
}

TEST_P(ViewsTest, CreatingStoresGroupNamesAndTheOwnerOfAPrivateView) {
  // Labels are matched regardless of case and spacing to group names: "group 1" becomes group1 and
  // "Group 3" becomes group3. An empty label is stored as NULL, and a public view has a NULL
  // owner.
  ASSERT_TRUE(Set(L"root", L"Sites", View(L"Sites", {L"group 1", L"Group 3", L""}, true)));
  EXPECT_EQ(Stored(L"Sites"), (StoredView{L"group1", L"group3", std::nullopt, std::nullopt}));

  // An unknown label is stored as NULL while the third label is still stored, so gaps are kept. A
  // private view records its creator as owner.
  ASSERT_TRUE(Set(L"anna", L"Anna's", View(L"Anna's", {L"Group 2", L"No such label", L"Group 1"}, false)));
  EXPECT_EQ(Stored(L"Anna's"), (StoredView{L"group2", std::nullopt, L"group1", L"anna"}));

  ASSERT_TRUE(Set(L"anna", L"Flat", View(L"Flat", {}, false)));
  EXPECT_EQ(Stored(L"Flat"), (StoredView{std::nullopt, std::nullopt, std::nullopt, L"anna"}));
}

// The traced rules: making a view public, or changing an existing public view, needs an
// administrator, as anna's refusals show. Creating or changing a private view needs the
// private-view right, as carl's refusals show. root may turn "Public" private. Every attempt on
// "Private" is refused, so its row keeps its groups and its owner root.
TEST_P(ViewsTest, TheRightNeededDependsOnPublicViewsInvolved) {
  AddView(L"Public", L"group1", L"", L"");
  AddView(L"Private", L"group1", L"", L"", L"root");
  const std::wstring notAdmin = L" is not an administrator.";
  const std::wstring noPrivate = L" does not have the right to create/delete a private view.";
  const struct {
    const wchar_t* user;
    const wchar_t* stored;
    bool makePublic;
    const std::wstring* refusal;
  } cases[] = {
      {L"anna", L"New", true, &notAdmin},     {L"anna", L"New", false, nullptr},
      {L"carl", L"New2", false, &noPrivate},  {L"anna", L"Public", false, &notAdmin},
      {L"anna", L"Private", true, &notAdmin}, {L"carl", L"Private", false, &noPrivate},
      {L"root", L"Public", false, nullptr},
  };
  for (const auto& c : cases) {
    const BOOL done = Set(c.user, c.stored, View(c.stored, {L"Group 2"}, c.makePublic));
    if (c.refusal == nullptr) {
      EXPECT_TRUE(done) << c.user << " " << c.stored << ": " << *server().GetLastErrorText();
    } else {
      EXPECT_FALSE(done) << c.user << " " << c.stored;
      // The refusal text is the user name followed by the fixed suffix.
      EXPECT_EQ(*server().GetLastErrorText(), c.user + *c.refusal);
    }
  }
  EXPECT_EQ(Stored(L"Private"), (StoredView{L"group1", std::nullopt, std::nullopt, L"root"}));
}

// The unknown user is reported before the empty name that the same info would also trip. With a
// user set, a null info is refused before its empty VIEWNAME is checked.
TEST_P(ViewsTest, SetViewRefusesMissingArgumentsFirst) {
  const tag_VIEWINFO unnamed = View(L"", {}, true);
  const std::wstring name = L"X";
  server().SetUser(L"");
  EXPECT_FALSE(server().SetView(db(), &name, &unnamed));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name not known!");
  server().SetUser(L"root");
  EXPECT_FALSE(server().SetView(db(), &name, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid ViewInfo pointer!");
  EXPECT_FALSE(server().SetView(db(), &name, &unnamed));
  EXPECT_EQ(*server().GetLastErrorText(), L"View name can not be empty");
}

// Renaming replaces the old row with the new name and groups, and every user assigned to the old
// name follows to the new one. root was never on it and stays on "All Clients".
TEST_P(ViewsTest, RenamingAPublicViewKeepsItWithAllItsUsers) {
  AddView(L"Old sites", L"group3", L"group2", L"");
  sql().execute(L"UPDATE PERMISS SET VIEWNAME = 'Old sites' WHERE USERID IN ('anna', 'carl')");
  ASSERT_TRUE(Set(L"root", L"Old sites", View(L"Sites", {L"Group 1"}, true)));
  EXPECT_EQ(Stored(L"Old sites"), std::nullopt);
  EXPECT_EQ(Stored(L"Sites"), (StoredView{L"group1", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(AssignedView(L"anna"), L"Sites");
  EXPECT_EQ(AssignedView(L"carl"), L"Sites");
  EXPECT_EQ(AssignedView(L"root"), L"All Clients");
}

// Turning the view private makes root its owner. root keeps the assignment, and the other users'
// VIEWNAME becomes NULL. When the view is also renamed, even root's assignment under the old name
// is cleared.
TEST_P(ViewsTest, APublicViewTurnedPrivateStaysOnlyWithItsOwnerAndOnlyUnderItsName) {
  AddView(L"Shared", L"group1", L"", L"");
  AddView(L"Shared2", L"group1", L"", L"");
  sql().execute(L"UPDATE PERMISS SET VIEWNAME = 'Shared'");
  ASSERT_TRUE(Set(L"root", L"Shared", View(L"Shared", {L"Group 1"}, false)));
  EXPECT_EQ(Stored(L"Shared")->owner, L"root");
  EXPECT_EQ(AssignedView(L"root"), L"Shared");
  EXPECT_EQ(AssignedView(L"anna"), std::nullopt);
  EXPECT_EQ(AssignedView(L"carl"), std::nullopt);

  sql().execute(L"UPDATE PERMISS SET VIEWNAME = 'Shared2'");
  ASSERT_TRUE(Set(L"root", L"Shared2", View(L"Renamed", {L"Group 1"}, false)));
  for (const wchar_t* user : {L"root", L"anna", L"carl"}) EXPECT_EQ(AssignedView(user), std::nullopt) << user;
}

TEST_P(ViewsTest, ChangingAnotherUsersPrivateViewMakesItOnesOwn) {
  AddView(L"Carl's", L"group1", L"", L"", L"carl");
  sql().execute(L"UPDATE PERMISS SET VIEWNAME = 'Carl''s' WHERE USERID = 'carl'");
  // Changing carl's private view makes anna the owner, and the groups become the ones she gave.
  ASSERT_TRUE(Set(L"anna", L"Carl's", View(L"Carl's", {L"Group 2", L"Group 3"}, false)));
  EXPECT_EQ(Stored(L"Carl's"), (StoredView{L"group2", L"group3", std::nullopt, L"anna"}));
  // Carl keeps the assignment until his next read of it withdraws it.
  EXPECT_EQ(AssignedView(L"carl"), L"Carl's");
}

TEST_P(ViewsTest, DeletingAViewLeavesNoUserWithIt) {
  AddView(L"Gone", L"group1", L"", L"");
  AddView(L"Root's", L"group1", L"", L"", L"root");
  sql().execute(L"UPDATE PERMISS SET VIEWNAME = 'Gone' WHERE USERID <> 'root'");
  const std::wstring gone = L"Gone", roots = L"Root's", missing = L"Missing", empty;

  server().SetUser(L"anna");
  // anna may not delete a public view, but her private-view right lets her delete root's private
  // view.
  EXPECT_FALSE(server().DeleteView(db(), &gone));
  EXPECT_EQ(*server().GetLastErrorText(), L"anna is not an administrator.");
  // The right to manage private views covers any user's private view.
  ASSERT_TRUE(server().DeleteView(db(), &roots));
  EXPECT_EQ(Stored(L"Root's"), std::nullopt);

  server().SetUser(L"root");
  // Deleting "Gone" removes the row, and no PERMISS row names it afterwards. root's own assignment
  // is untouched.
  ASSERT_TRUE(server().DeleteView(db(), &gone));
  EXPECT_EQ(Stored(L"Gone"), std::nullopt);
  EXPECT_EQ(sql().query_int64(L"SELECT COUNT(*) FROM PERMISS WHERE VIEWNAME = 'Gone'"), 0);
  EXPECT_EQ(AssignedView(L"root"), L"All Clients");

  const struct {
    const wchar_t* user;
    const std::wstring* name;
    const wchar_t* text;
  } refusals[] = {
      {L"root", nullptr, L"pointer is null!"},
      {L"root", &empty, L"View name can not be empty!"},
      {L"", &gone, L"User name not known!"},
      {L"root", &missing, L"Failed to get view info"},
  };
  // Refusals for a null name, an empty name, no user and an unknown view, each with its own text.
  for (const auto& r : refusals) {
    server().SetUser(r.user);
    EXPECT_FALSE(server().DeleteView(db(), r.name));
    EXPECT_EQ(*server().GetLastErrorText(), r.text);
  }
}

TEST_P(ViewsTest, ADuplicateNameIsRefusedByTheDatabaseAndChangesNothing) {
  AddView(L"Taken", L"group1", L"", L"");
  AddView(L"Other", L"group2", L"", L"");
  sql().execute(L"UPDATE PERMISS SET VIEWNAME = 'Other' WHERE USERID = 'anna'");
  // Renaming "Other" to the taken name fails with the database's duplicate-key text for CLNTVIEW.
  // Neither the row nor anna's assignment changes.
  EXPECT_FALSE(Set(L"root", L"Other", View(L"Taken", {L"Group 3"}, true)));
  EXPECT_EQ(*server().GetLastErrorText(), DuplicateKeyRefusal(L"CLNTVIEW"));
  EXPECT_EQ(Stored(L"Other"), (StoredView{L"group2", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(AssignedView(L"anna"), L"Other");
}

TEST_P(ViewsTest, ANewViewWhoseNameDiffersOnlyInCaseGetsTheDuplicateKeyText) {
  AddView(L"Taken", L"group1", L"", L"");
  // A new view named "TAKEN" collides with "Taken", because names compare without regard to case.
  EXPECT_FALSE(Set(L"root", L"", View(L"TAKEN", {L"Group 2"}, true)));
  EXPECT_EQ(*server().GetLastErrorText(), DuplicateKeyRefusal(L"CLNTVIEW"));
  EXPECT_EQ(Stored(L"Taken"), (StoredView{L"group1", std::nullopt, std::nullopt, std::nullopt}));
  // A view may change the case of its own name.
  EXPECT_TRUE(Set(L"root", L"Taken", View(L"TAKEN", {L"Group 2"}, true))) << *server().GetLastErrorText();
}

TOLMIRA_DB_TEST_SUITE(ViewsTest);

}  // namespace
}  // namespace gorvantrel::testing
