// The view wizard driven by its controls in the scope pane, against a real
// Gorvantrel on both engines: a view created through it becomes its owner's
// client tree as the scope pane fills it, and nobody else's; setting the
// current view; the refusals of its pages.
#include "console/wizards/views/SheetViewWiz.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <string>
#include <vector>

#include "console/scope/ComponentData.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "console/wizards/views/PageViewWiz1.h"
#include "console/wizards/views/PageViewWiz2.h"
#include "console/wizards/views/PageViewWiz3.h"
#include "console/wizards/views/PageViewWiz4.h"
#include "console/wizards/views/PageViewWiz5.h"
#include "testing/console/wizard_test_support.h"

namespace {

using namespace quillane;
using namespace wizard_testing;
using tolmira::ui::ID_WIZBACK;
using tolmira::ui::ID_WIZFINISH;
using tolmira::ui::ID_WIZNEXT;

namespace odbc = tolmira::odbc;

// A name with spaces and '>' signs; the first test finds it unchanged both in CLNTVIEW and as the
// creator's current view in PERMISS.
const std::wstring kViewName = L"Bldg > Dept > OS";

// The helpers read CLNTVIEW and PERMISS straight through db(), so each check sees what the wizard
// wrote to the database and not what the console shows of it.
class ViewWizardTest : public WizardScopeTest {
 protected:
  // The wizard is run from this node, and the scope pane under it is where a new or chosen view
  // shows up.
  CNode* ClientManager(const CNode* database) const { return database->FindNode(NODETYPE_CLIENT_MANAGER, 0); }

  // Runs the view wizard from the database's Client Manager.
  void RunViewWizard(const CNode* database, std::function<void(PropertySheet&)> steps) {
    // The Client Manager is made current and the steps are handed over before RunViewWizard is
    // called, so both are in place when the sheet opens.
    MakeCurrent(ClientManager(database));
    DriveNextWizard(std::move(steps));
    scope_->RunViewWizard();
  }

  // Page 1 to page 4 with "Create a New View".
  static void ToNamePage(PropertySheet& sheet) {
    // Whether Next from page 1 stops on the type page (IDD_VIEW_WIZARD_3) depends on the user. A
    // second Next is clicked only when it did, so either way the sheet ends on the name page,
    // IDD_VIEW_WIZARD_4.
    ById<QRadioButton>(sheet, IDC_CREATE_NEW_VIEW)->setChecked(true);
    Click(sheet, ID_WIZNEXT);
    if (ActivePageId(sheet) == IDD_VIEW_WIZARD_3) Click(sheet, ID_WIZNEXT);
  }

  // Picks each level by its shown label. findText returns -1 for a label the list lacks, and
  // setCurrentIndex(-1) then leaves that list with no selection.
  static void ChooseLevels(PropertySheet& sheet, const std::array<const wchar_t*, 3>& labels) {
    const int lists[] = {IDC_LEVEL_1, IDC_LEVEL_2, IDC_LEVEL_3};
    for (std::size_t level = 0; level < labels.size(); ++level) {
      auto* list = ById<QComboBox>(sheet, lists[level]);
      list->setCurrentIndex(list->findText(QString::fromWCharArray(labels[level])));
    }
  }

  // Returns GROUP1, GROUP2, GROUP3 and USERID, with SQL NULL as "(null)". An empty vector means no
  // view has that name, so a size of 4 shows the row exists. Example: a one-level view by bob
  // gives {"group2", "(null)", "(null)", "bob"}.
  std::vector<std::wstring> ViewRow(const std::wstring& name) {
    odbc::Statement query(db(), L"SELECT GROUP1, GROUP2, GROUP3, USERID FROM CLNTVIEW WHERE VIEWNAME = ?");
    query.execute({name});
    std::vector<std::wstring> row;
    if (!query.fetch()) return row;
    for (int column = 1; column <= 4; ++column) row.push_back(query.get_text(column).value_or(L"(null)"));
    return row;
  }

  // "(none)" means the user has no PERMISS row at all; "(null)" means the row exists but names no
  // view.
  std::wstring CurrentViewOf(const std::wstring& user) {
    odbc::Statement query(db(), L"SELECT VIEWNAME FROM PERMISS WHERE USERID = ?");
    query.execute({user});
    return query.fetch() ? query.get_text(1).value_or(L"(null)") : L"(none)";
  }

  // The texts of the view list on page 2.
  static std::vector<std::wstring> ListedViews(PropertySheet& sheet) {
    // Reads the list's texts in the order the page filled it; no sorting happens here.
    auto* list = ById<QComboBox>(sheet, IDC_VIEW_LIST);
    std::vector<std::wstring> names;
    for (int index = 0; index < list->count(); ++index) names.push_back(list->itemText(index).toStdWString());
    return names;
  }
};

TEST_P(ViewWizardTest, AThreeLevelPrivateViewBecomesItsOwnersClientTreeOnly) {
  // bob gets only the CRTCLVWS right. The wizard is first run as the fixture's own user, who, as
  // the expected USERID below shows, is anna.
  AddUser(L"bob", L"All Clients", {L"CRTCLVWS"});
  int result = 0;
  std::vector<int> pages;
  RunViewWizard(databaseNode_, [&](PropertySheet& sheet) {
    pages.push_back(ActivePageId(sheet));
    EXPECT_TRUE(ById<QRadioButton>(sheet, IDC_CREATE_NEW_VIEW)->isChecked());
    // The streamed text is only the failure message shown when the expectation fails.
    EXPECT_TRUE(ById<QRadioButton>(sheet, IDC_SET_CURRENT_VIEW)->isEnabled()) << "the database has a view";
    ToNamePage(sheet);
    pages.push_back(ActivePageId(sheet));
    ById<QLineEdit>(sheet, IDC_VIEW_NAME)->setText(QString::fromStdWString(kViewName));
    Click(sheet, ID_WIZNEXT);
    pages.push_back(ActivePageId(sheet));
    ChooseLevels(sheet, {L"Group 1", L"Group 2", L"Group 3"});
    Click(sheet, ID_WIZFINISH);
    result = sheet.result();
  });
  EXPECT_EQ(result, tolmira::ui::ID_WIZFINISH);
  // Page 3 is missing from the record because ToNamePage's second Next would step past it without
  // a record; the expectation therefore depends on the sheet going from page 1 straight to page 4.
  EXPECT_EQ(pages, (std::vector<int>{IDD_VIEW_WIZARD_1, IDD_VIEW_WIZARD_4, IDD_VIEW_WIZARD_5}))
      << "an administrator passes the type page, leaving the view private";
  EXPECT_TRUE(boxes_.empty());

  // The levels are stored by group name (group1), not by the label picked in the list (Group 1),
  // and USERID is set to the creator.
  EXPECT_EQ(ViewRow(kViewName), (std::vector<std::wstring>{L"group1", L"group2", L"group3", L"anna"}));
  EXPECT_EQ(CurrentViewOf(L"anna"), kViewName);
  // The Client Manager was rebuilt for the view, and each level fills as
  // the console expands it.
  CNode* manager = ClientManager(databaseNode_);
  // The manager is already expanded after the wizard, so its first level shows without an expand;
  // the deeper levels below fill only when the driver expands them.
  EXPECT_TRUE(manager->m_bExpanded);
  const HSCOPEITEM managerItem = Item(manager);
  EXPECT_EQ(ScopeChildren(managerItem), (std::vector<std::wstring>{L"North", L"South"}));
  const HSCOPEITEM north = driver_->child_named(managerItem, L"North");
  ASSERT_EQ(driver_->expand(north), S_OK);
  EXPECT_EQ(ScopeChildren(north), (std::vector<std::wstring>{L"Sales", L"Support"}));
  const HSCOPEITEM sales = driver_->child_named(north, L"Sales");
  ASSERT_EQ(driver_->expand(sales), S_OK);
  EXPECT_EQ(ScopeChildren(sales), (std::vector<std::wstring>{L"Floor1", L"Floor2"}));
  const HSCOPEITEM floor1 = driver_->child_named(sales, L"Floor1");
  ASSERT_EQ(driver_->expand(floor1), S_OK);
  // The scope item's cookie holds the CNode pointer. Floor1 is the third and last level, so its
  // children are read as the node's children (clients) and not as scope items.
  const CNode* floor1Node = reinterpret_cast<const CNode*>(driver_->console().scope_item(floor1)->cookie);
  EXPECT_EQ(ChildNames(floor1Node), std::vector<std::wstring>{L"Alpha"}) << "the last level lists its clients";

  // Another user neither sees the view nor gets its tree.
  CNode* other = OpenAs(L"bob");
  // bob's current view is still "All Clients", which has no GROUP columns, so the manager gets no
  // level items and lists all four clients itself.
  ASSERT_EQ(driver_->expand(Item(ClientManager(other))), S_OK);
  EXPECT_TRUE(ScopeChildren(Item(ClientManager(other))).empty()) << "bob's view has no levels";
  EXPECT_EQ(ChildNames(ClientManager(other)).size(), 4u) << "bob's Client Manager lists the clients";
  std::vector<std::wstring> listed;
  // bob only opens page 2 and never finishes, so his current view must stay "All Clients"; anna's
  // view, owned by her, must be missing from his list.
  RunViewWizard(other, [&](PropertySheet& sheet) {
    ById<QRadioButton>(sheet, IDC_SET_CURRENT_VIEW)->setChecked(true);
    Click(sheet, ID_WIZNEXT);
    listed = ListedViews(sheet);
  });
  EXPECT_EQ(listed, std::vector<std::wstring>{L"All Clients"});
  EXPECT_EQ(CurrentViewOf(L"bob"), L"All Clients");
}

TEST_P(ViewWizardTest, AUserWhoMayOnlyMakePrivateViewsSkipsTheTypePage) {
  // With CRTCLVWS but no administrator right, bob may create views but only private ones.
  AddUser(L"bob", L"All Clients", {L"CRTCLVWS"});
  CNode* other = OpenAs(L"bob");
  std::vector<int> pages;
  RunViewWizard(other, [&](PropertySheet& sheet) {
    ToNamePage(sheet);
    pages.push_back(ActivePageId(sheet));
    // Going back from the name page lands on the type page, where the public box is shown
    // disabled.
    Click(sheet, ID_WIZBACK);
    pages.push_back(ActivePageId(sheet));
    EXPECT_FALSE(ById<QCheckBox>(sheet, IDC_PUBLIC_VIEW)->isEnabled()) << "only administrators make public views";
    Click(sheet, ID_WIZNEXT);
    ById<QLineEdit>(sheet, IDC_VIEW_NAME)->setText("Mine");
    Click(sheet, ID_WIZNEXT);
    // One level only: the two deeper lists stay on the unused entry and are stored as NULL.
    ChooseLevels(sheet, {L"Group 2", L"< Do not use >", L"< Do not use >"});
    Click(sheet, ID_WIZFINISH);
  });
  EXPECT_EQ(pages, (std::vector<int>{IDD_VIEW_WIZARD_4, IDD_VIEW_WIZARD_3}));
  EXPECT_EQ(ViewRow(L"Mine"), (std::vector<std::wstring>{L"group2", L"(null)", L"(null)", L"bob"}));
  EXPECT_EQ(CurrentViewOf(L"bob"), L"Mine");
  // The wizard switched bob to "Mine" on Finish, so his manager shows the values of group2 at
  // once.
  EXPECT_EQ(ScopeChildren(Item(ClientManager(other))), (std::vector<std::wstring>{L"Sales", L"Support"}));
}

TEST_P(ViewWizardTest, SettingTheCurrentViewRebuildsTheClientManager) {
  // The view has no USERID, so it belongs to no user and is offered to anna alongside "All
  // Clients".
  db().execute(L"INSERT INTO CLNTVIEW (VIEWNAME, GROUP1) VALUES ('By Site', 'group1')");
  std::vector<std::wstring> listed;
  int result = 0;
  RunViewWizard(databaseNode_, [&](PropertySheet& sheet) {
    ById<QRadioButton>(sheet, IDC_SET_CURRENT_VIEW)->setChecked(true);
    Click(sheet, ID_WIZNEXT);
    EXPECT_EQ(ActivePageId(sheet), IDD_VIEW_WIZARD_2);
    listed = ListedViews(sheet);
    auto* list = ById<QComboBox>(sheet, IDC_VIEW_LIST);
    list->setCurrentIndex(list->findText("By Site"));
    Click(sheet, ID_WIZFINISH);
    result = sheet.result();
  });
  EXPECT_EQ(result, tolmira::ui::ID_WIZFINISH);
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"All Clients", L"By Site"}));
  EXPECT_EQ(CurrentViewOf(L"anna"), L"By Site");
  // Choosing "By Site" on Finish rebuilds the manager with group1's values as its first level.
  EXPECT_EQ(ScopeChildren(Item(ClientManager(databaseNode_))), (std::vector<std::wstring>{L"North", L"South"}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(ViewWizardTest, ADatabaseWithoutViewsOffersOnlyANewView) {
  // Each user's current view is cleared and then every view is deleted, so page 1 has nothing to
  // offer to set.
  db().execute(L"UPDATE PERMISS SET VIEWNAME = NULL");
  db().execute(L"DELETE FROM CLNTVIEW");
  bool setCurrentEnabled = true;
  bool createChecked = false;
  RunViewWizard(databaseNode_, [&](PropertySheet& sheet) {
    setCurrentEnabled = ById<QRadioButton>(sheet, IDC_SET_CURRENT_VIEW)->isEnabled();
    createChecked = ById<QRadioButton>(sheet, IDC_CREATE_NEW_VIEW)->isChecked();
  });
  EXPECT_FALSE(setCurrentEnabled);
  EXPECT_TRUE(createChecked);
}

// bob has no rights at all; Next with the default "Create a New View" must be refused on page 1.
TEST_P(ViewWizardTest, AUserWithoutTheRightCannotLeaveTheFirstPageByANewView) {
  AddUser(L"bob", L"All Clients", {});
  CNode* other = OpenAs(L"bob");
  int page = 0;
  RunViewWizard(other, [&](PropertySheet& sheet) {
    // The answer is registered before Next so that the information window the click opens gets
    // dismissed.
    AnswerWindow("information", "ok", dialogs_);
    Click(sheet, ID_WIZNEXT);
    page = ActivePageId(sheet);
  });
  EXPECT_EQ(page, IDD_VIEW_WIZARD_1);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].caption, L"No Tolmira Permissions");
  EXPECT_EQ(dialogs_[0].text,
            L"You do not have permission to modify views.  Please contact your administrator to obtain permission.");
}

TEST_P(ViewWizardTest, ANameGivenUpOnPageFourReplacesNothing) {
  // The one queued answer is Yes to "change view?", asked because "All Clients" matches a listed
  // name exactly.
  answers_ = {tolmira::ui::IDYES};
  RunViewWizard(databaseNode_, [&](PropertySheet& sheet) {
    ToNamePage(sheet);
    ById<QLineEdit>(sheet, IDC_VIEW_NAME)->setText("All Clients");
    Click(sheet, ID_WIZNEXT);
    // Yes only lets the wizard go on to page 5; nothing is written before Finish, so backing out
    // and renaming must leave "All Clients" as it was.
    Click(sheet, ID_WIZBACK);
    ById<QLineEdit>(sheet, IDC_VIEW_NAME)->setText("Fresh");
    Click(sheet, ID_WIZNEXT);
    ChooseLevels(sheet, {L"Group 1", L"< Do not use >", L"< Do not use >"});
    Click(sheet, ID_WIZFINISH);
  });
  EXPECT_EQ(ViewRow(L"Fresh"), (std::vector<std::wstring>{L"group1", L"(null)", L"(null)", L"anna"}));
  EXPECT_EQ(ViewRow(L"All Clients"), (std::vector<std::wstring>{L"(null)", L"(null)", L"(null)", L"(null)"}))
      << "the view first named is as it was";
}

TEST_P(ViewWizardTest, ARefusalOfTheDatabaseKeepsTheLevelsPage) {
  // Not the listed name to the letter, so no question; the database takes
  // names without regard to case and refuses a second one.
  int page = 0;
  RunViewWizard(databaseNode_, [&](PropertySheet& sheet) {
    ToNamePage(sheet);
    ById<QLineEdit>(sheet, IDC_VIEW_NAME)->setText("ALL CLIENTS");
    Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZFINISH);
    // A closed sheet gives 0, so IDD_VIEW_WIZARD_5 here shows the wizard stayed open after the
    // refusal.
    page = sheet.isVisible() ? ActivePageId(sheet) : 0;
  });
  EXPECT_EQ(page, IDD_VIEW_WIZARD_5);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
  EXPECT_FALSE(boxes_[0].text.empty()) << "the database's reason";
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT VIEWNAME FROM CLNTVIEW"), std::vector<std::wstring>{L"All Clients"});
}

TEST_P(ViewWizardTest, TheLevelListsAreSortedAndStartUnused) {
  for (const auto& [type, name] : {std::pair{L"group1", L"Room"}, std::pair{L"group2", L"building"},
                                   std::pair{L"group3", L"Area"}}) {
    // Only group1 to group3 get new descriptions, mixing capitals and small letters.
    db().execute(L"UPDATE GROUPTYPE SET GROUPDSC = ? WHERE GROUPNM = ?", {std::wstring(name), std::wstring(type)});
  }
  std::vector<std::vector<std::wstring>> lists;
  std::vector<std::wstring> chosen;
  RunViewWizard(databaseNode_, [&](PropertySheet& sheet) {
    ToNamePage(sheet);
    ById<QLineEdit>(sheet, IDC_VIEW_NAME)->setText("Sorted");
    Click(sheet, ID_WIZNEXT);
    for (const int id : {IDC_LEVEL_1, IDC_LEVEL_2, IDC_LEVEL_3}) {
      auto* list = ById<QComboBox>(sheet, id);
      std::vector<std::wstring>& texts = lists.emplace_back();
      for (int index = 0; index < list->count(); ++index) texts.push_back(list->itemText(index).toStdWString());
      chosen.push_back(list->currentText().toStdWString());
    }
    // Cancel closes the sheet without writing a view.
    Click(sheet, tolmira::ui::IDCANCEL_BUTTON);
  });
  // Without regard to case (an ordering by the names alone would put
  // "building" after "Room").
  const std::vector<std::wstring> sorted = {L"< Do not use >", L"Area", L"building", L"Room"};
  // The lists are expected to hold only the three renamed groups and the unused entry, so groups 4
  // to 6 must not be offered.
  EXPECT_EQ(lists, (std::vector<std::vector<std::wstring>>{sorted, sorted, sorted}));
  EXPECT_EQ(chosen, (std::vector<std::wstring>{L"< Do not use >", L"< Do not use >", L"< Do not use >"}));
}

// A name and levels entered on pages 4 and 5, with the answer to the
// question about an existing view, and what the wizard says and where it
// stays.
struct BadInputCase {
  const char* what;
  std::wstring name;
  std::array<const wchar_t*, 3> levels;
  // 0 when the question is not expected to be asked.
  int answer;  // to "change view?", when it is asked
  std::vector<std::wstring> boxes;
  int pageAfter;  // 0: the wizard finished
};

TEST_P(ViewWizardTest, RefusesBadInputWithItsMessageAndStaysOnThePage) {
  // Longer than the name box takes; the row is expected under the first 127 characters.
  const std::wstring longName(200, L'v');
  const std::array<const wchar_t*, 3> none = {L"< Do not use >", L"< Do not use >", L"< Do not use >"};
  // The order matters: "not changed" comes before "changed" so the question still finds the seeded
  // row, and the checks after the loop rely on what the finishing cases wrote.
  const std::vector<BadInputCase> cases = {
      {"empty name", L"", none, 0, {L"Please enter a value for each edit box."}, IDD_VIEW_WIZARD_4},
      {"existing name, not changed", L"All Clients", none, tolmira::ui::IDNO,
       {L"Are you sure you want to change view \"All Clients\"?"}, IDD_VIEW_WIZARD_4},
      {"same group on two levels", L"Twice", {L"Group 1", L"Group 1", L"< Do not use >"}, 0,
       {L"One or more of the groups you have chosen match.  Please select unique group combinations."},
       IDD_VIEW_WIZARD_5},
      {"level below an unused one", L"Gap", {L"Group 1", L"< Do not use >", L"Group 3"}, 0,
       {L"One or more of the levels has a parent level which is not used.  Please make sure any unused levels do not "
        L"have sub-levels which are in use."},
       IDD_VIEW_WIZARD_5},
      {"too long a name is cut to 127 characters", longName, none, 0, {}, 0},
      {"existing name, changed", L"All Clients", {L"Group 3", L"< Do not use >", L"< Do not use >"},
       tolmira::ui::IDYES, {L"Are you sure you want to change view \"All Clients\"?"}, 0},
  };
  for (const BadInputCase& input : cases) {
    SCOPED_TRACE(input.what);
    // Each case starts with no recorded boxes and only its own answer queued.
    boxes_.clear();
    answers_ = {input.answer};
    int pageAfter = -1;
    int result = 0;
    RunViewWizard(databaseNode_, [&](PropertySheet& sheet) {
      ToNamePage(sheet);
      ById<QLineEdit>(sheet, IDC_VIEW_NAME)->setText(QString::fromStdWString(input.name));
      Click(sheet, ID_WIZNEXT);
      // Cases refused on page 4 never reach the levels page, so levels and Finish are only tried
      // once page 5 is showing.
      if (ActivePageId(sheet) == IDD_VIEW_WIZARD_5) {
        ChooseLevels(sheet, input.levels);
        Click(sheet, ID_WIZFINISH);
      }
      pageAfter = sheet.isVisible() ? ActivePageId(sheet) : 0;
      result = sheet.result();
    });
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    EXPECT_EQ(texts, input.boxes);
    EXPECT_EQ(pageAfter, input.pageAfter);
    if (input.pageAfter == 0) {
      EXPECT_EQ(result, tolmira::ui::ID_WIZFINISH);
    }
    for (const auto& box : boxes_) {
      // The question is a Yes/No box with its own caption; only the refusals are checked for
      // caption and icon.
      if (box.text.starts_with(L"Are you sure")) continue;
      EXPECT_EQ(box.caption, L"Invalid Entry");
      EXPECT_EQ(box.type, tolmira::ui::MB_ICONINFORMATION);
    }
  }
  EXPECT_EQ(ViewRow(std::wstring(127, L'v')).size(), 4u) << "the name was cut to what the page holds";
  // The record replaced the view, its public flag too: left unticked on the
  // type page, the view became the administrator's own.
  EXPECT_EQ(ViewRow(L"All Clients"), (std::vector<std::wstring>{L"group3", L"(null)", L"(null)", L"anna"}))
      << "the existing view was changed, not added twice";
  // The two cases refused on page 5 must leave no row behind.
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT VIEWNAME FROM CLNTVIEW WHERE VIEWNAME IN ('Twice', 'Gap')"),
            std::vector<std::wstring>{});
}

// TEST_P alone registers no test; this instantiates the fixture's tests for each engine.
TOLMIRA_DB_TEST_SUITE(ViewWizardTest);

}  // namespace
