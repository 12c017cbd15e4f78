// The group handlers on both engines: a new client group below the Client
// Manager or a group (its rights, the labels that refuse, a name already
// there, the last level), and the properties of a group type.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "console/scope/ComponentData.h"
#include "console/scope/tests/dialog_answers.h"
#include "testing/console/scope_fixture.h"
#include "console/tree/NodeTypes.h"

namespace {

using quillane_testing::AnswerNextDialog;
using quillane_testing::DialogShown;
using quillane_testing::Header;
using scope_testing::SetField;

// The refusal text expected when both ADMIN and CHGCLGRP are 0, shared by the new-group command
// and group-type properties; the two spaces after the first sentence must match exactly.
constexpr const wchar_t* kNoGroupRight =
    L"You do not have permission to create or modify client groups.  Please contact your administrator to obtain "
    L"permission.";

// The Client Manager of "Lab" with the level-1 group "North"; the view
// "All Clients" groups by group1, then group2.
class GroupHandlerTest : public quillane_testing::ScopeDatabaseTest {
 protected:
  // The group type "OS" gets KAVRINGP = 1, so a view whose first level is 'OS' can be refused; its
  // GROUPDSC "Operating System" is the name the warning in RefusalsCreateNothing quotes.
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    // Returning here keeps the rest of the setup from running after the base setup has already
    // failed fatally.
    if (HasFatalFailure()) return;
    db().execute(L"INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, KAVRINGP, USERDESC) VALUES "
                 L"('OS', 'Operating System', 1, NULL)");
    // With two levels, the manager's children are level-1 groups and North's children are level-2
    // groups, which is the view's last level.
    SetViewLevels(L"'group1'", L"'group2'");
    NODEINFO header = Header(L"Client Manager", NODETYPE_CLIENT_MANAGER, databaseNode_);
    manager_ = scope_->CreateNode(databaseNode_, &header, true, true);
    header = Header(L"North", NODETYPE_GROUP_LEVEL1, manager_);
    north_ = scope_->CreateNode(manager_, &header, true, true);
  }

  // Both arguments are spliced into the SQL as they are, so callers pass quoted literals or NULL;
  // for example, ("'group1'", "NULL") sets GROUP1 = 'group1' and GROUP2 = NULL, which makes level
  // 1 the last level.
  void SetViewLevels(const wchar_t* first, const wchar_t* second) {
    db().execute(std::wstring(L"UPDATE CLNTVIEW SET GROUP1 = ") + first + L", GROUP2 = " + second +
                 L" WHERE VIEWNAME = 'All Clients'");
  }

  // The new-group command on `node` with the name typed into the dialog.
  void NewGroup(CNode* node, const std::wstring& name, std::vector<DialogShown>& shown, bool dialogOpens = true) {
    // OnNewGroup acts on the console's current node, so `node` is made current first.
    driver_->scope_data_object(Item(node));
    // The answer is queued before the command runs because the dialog is modal; with dialogOpens
    // false nothing is queued, for handlers that refuse before any dialog, and `shown` stays
    // empty.
    if (dialogOpens) AnswerNextDialog("ok", shown, [name](QWidget& dialog) {
      SetField(dialog, "name", name);
      SetField(dialog, "description", L"by the window");
    });
    scope_->OnNewGroup();
  }

  // The names come in the node's child order, so a comparison also checks where a new group was
  // placed.
  std::vector<std::wstring> ChildNames(const CNode* node) const {
    std::vector<std::wstring> names;
    for (const auto& child : node->Children()) names.push_back(child->m_szName);
    return names;
  }

  CNode* manager_ = nullptr;
  CNode* north_ = nullptr;
};

TEST_P(GroupHandlerTest, ANewGroupBecomesANodeOfTheNextLevel) {
  std::vector<DialogShown> shown;
  NewGroup(manager_, L"South", shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Client Group");
  // South follows North, so the new node is appended last and back() below is that node.
  ASSERT_EQ(ChildNames(manager_), (std::vector<std::wstring>{L"North", L"South"}));
  const CNode* south = manager_->Children().back().get();
  EXPECT_EQ(south->m_nNodeType, NODETYPE_GROUP_LEVEL1);
  // A level-1 group in a two-level view has child item type 0; on the last level it is
  // NODETYPE_CLIENT, as checked for Hall below.
  EXPECT_EQ(south->m_nChildItemType, 0);
  EXPECT_EQ(std::wstring(south->m_szDescription), L"by the window");
  // A nonzero scope item shows that the node was also inserted into the console, not only into the
  // tree.
  EXPECT_NE(south->m_hScopeItem, 0u);
  // One level down, the last level of the view lists clients.
  NewGroup(north_, L"Hall", shown);
  ASSERT_EQ(north_->Children().size(), 1u);
  EXPECT_EQ(north_->Children()[0]->m_nNodeType, NODETYPE_GROUP_LEVEL2);
  EXPECT_EQ(north_->Children()[0]->m_nChildItemType, NODETYPE_CLIENT);
  // Neither creation may raise a warning box.
  EXPECT_TRUE(boxes_.empty());
}

// All three cases share one fixture, so each first resets the view levels and the recorded boxes;
// a case that did create a group would also break the checks of the cases after it.
TEST_P(GroupHandlerTest, RefusalsCreateNothing) {
  const struct {
    const char* name;
    const wchar_t* level1;  // the view's first level
    bool onNorth;            // the command on North instead of the Client Manager
    const wchar_t* typed;
    const wchar_t* box;      // the warning box, none for a selection
    bool dialogOpens;
  } cases[] = {
      {"OperatingSystemLevel", L"'OS'", false, L"Any", L"You cannot create groups for group type 'Operating System'.",
       false},
      {"LastLevel", L"'group1'", true, L"Hall", L"New groups cannot be added to the last level of a view", true},
      {"NameThere", L"'group1'", false, L"North", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For LastLevel, GROUP2 = NULL makes North's level the last one; the other cases restore
    // 'group2'.
    SetViewLevels(c.level1, c.onNorth ? L"NULL" : L"'group2'");
    boxes_.clear();
    std::vector<DialogShown> shown;
    NewGroup(c.onNorth ? north_ : manager_, c.typed, shown, c.dialogOpens);
    // The 'OS' case refuses before the dialog opens, so nothing is shown for it.
    EXPECT_EQ(shown.size(), c.dialogOpens ? 1u : 0u);
    // A refusal leaves the manager with North alone and North with no children.
    EXPECT_EQ(ChildNames(manager_), std::vector<std::wstring>{L"North"});
    EXPECT_TRUE(north_->Children().empty());
    if (c.box != nullptr) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, c.box);
      EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
    } else {
      EXPECT_TRUE(boxes_.empty());
      // A name that is already there raises no box; instead the test expects exactly one
      // SelectScopeItem call on the console.
      EXPECT_EQ(driver_->console().count("IConsole::SelectScopeItem"), 1);
    }
  }
}

TEST_P(GroupHandlerTest, WithoutTheRightNoDialogOpens) {
  // ADMIN and CHGCLGRP are both cleared so that the second half shows CHGCLGRP granting the
  // command while ADMIN stays 0.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, CHGCLGRP = 0");
  driver_->scope_data_object(Item(manager_));
  quillane_testing::ExpectPermissionRefusal([this] { scope_->OnNewGroup(); }, kNoGroupRight);
  // The right alone is enough.
  std::vector<DialogShown> shown;
  db().execute(L"UPDATE PERMISS SET CHGCLGRP = 1");
  NewGroup(manager_, L"South", shown);
  // back() is the dialog the last NewGroup opened.
  EXPECT_EQ(shown.back().caption, L"Client Group");
  // North plus the new South.
  EXPECT_EQ(manager_->Children().size(), 2u);
}

// For every name the database cannot hold, the test expects the warning, a dialog that stays open
// with the typed text, and no new group. An empty name gets the "Invalid Entry" caption; the
// character rule gets "Tolmira Warning".
TEST_P(GroupHandlerTest, TheGroupDialogKeepsANameTheDatabaseCannotHold) {
  const struct {
    const wchar_t* typed;
    const wchar_t* caption;
    const wchar_t* text;
  } cases[] = {
      {L"", L"Invalid Entry", L"Please enter a value for each edit box."},
      {L"O'Brien", L"Tolmira Warning",
       L"Group names must contain more than just spaces and cannot use the following characters: ' |"},
      {L"   ", L"Tolmira Warning",
       L"Group names must contain more than just spaces and cannot use the following characters: ' |"},
      {L"a|b", L"Tolmira Warning",
       L"Group names must contain more than just spaces and cannot use the following characters: ' |"},
  };
  for (const auto& c : cases) {
    boxes_.clear();
    driver_->scope_data_object(Item(manager_));
    std::vector<DialogShown> shown;
    // The preset "(closed)" can never equal a typed name, so the check below fails visibly if the
    // name field is never read back.
    std::wstring kept = L"(closed)";
    quillane_testing::AnswerOkThenCancel(
        shown, [&](QWidget& dialog) { SetField(dialog, "name", c.typed); }, "name", kept);
    scope_->OnNewGroup();
    // The length identifies the failing case in the output, because the typed text may be empty or
    // only spaces.
    ASSERT_EQ(boxes_.size(), 1u) << std::wstring(c.typed).size();
    EXPECT_EQ(boxes_[0].caption, c.caption);
    EXPECT_EQ(boxes_[0].text, c.text);
    EXPECT_EQ(kept, c.typed);
    // Only North, whatever was typed.
    EXPECT_EQ(manager_->Children().size(), 1u);
  }
}

// Group types: the node of "Group 2" below the Group Types folder.
class GroupTypeTest : public GroupHandlerTest {
 protected:
  // Adds the Group Types folder with the one type node "Group 2", whose group type info names the
  // row 'group2' that Stored reads back.
  void SetUp() override {
    GroupHandlerTest::SetUp();
    if (HasFatalFailure()) return;
    NODEINFO header = Header(L"Group Types", NODETYPE_GROUP_TYPES, databaseNode_);
    folder_ = scope_->CreateNode(databaseNode_, &header, true, true);
    header = Header(L"Group 2", NODETYPE_GROUP_TYPE, folder_);
    type_ = scope_->CreateNode(folder_, &header, false, false);
    GROUPTYPEINFO info;
    info.GROUPNM = L"group2";
    info.GROUPDSC = L"Group 2";
    // The dialog takes its name field from this info, which is why the test expects it to show
    // "Group 2".
    type_->SetGroupTypeInfo(info);
  }

  // An empty result means the row with GROUPNM 'group2' is gone.
  std::vector<std::wstring> Stored(const wchar_t* column) {
    return scope_testing::ColumnTexts(db(), (std::wstring(L"SELECT ") + column +
                                             L" FROM GROUPTYPE WHERE GROUPNM = 'group2'").c_str());
  }

  CNode* folder_ = nullptr;
  CNode* type_ = nullptr;
};

// The dialog's name field maps to GROUPDSC and its description field to USERDESC.
TEST_P(GroupTypeTest, TheDialogStoresNameAndDescriptionAndTheFolderIsReadAgain) {
  std::vector<DialogShown> shown;
  std::wstring shownName;
  AnswerNextDialog("ok", shown, [&](QWidget& dialog) {
    shownName = quillane_testing::FieldText(dialog, "name");
    SetField(dialog, "name", L"Buildings");
    SetField(dialog, "description", L"Where the terminal stands");
  });
  scope_->OnGroupTypeProperties(type_);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Edit Group Type");
  EXPECT_EQ(shownName, L"Group 2");
  EXPECT_EQ(Stored(L"GROUPDSC"), std::vector<std::wstring>{L"Buildings"});
  EXPECT_EQ(Stored(L"USERDESC"), std::vector<std::wstring>{L"Where the terminal stands"});
  // The folder was rebuilt from the database.
  std::vector<std::wstring> names;
  for (const auto& child : folder_->Children()) names.push_back(child->m_szName);
  // The search goes by name, not through type_, because the folder's children were rebuilt from
  // the database.
  EXPECT_NE(std::find(names.begin(), names.end(), L"Buildings"), names.end());
  EXPECT_TRUE(boxes_.empty());
}

// Three refusals in turn, each leaving GROUPDSC at "Group 2": no right, a fixed type, and an empty
// name.
TEST_P(GroupTypeTest, RefusalsLeaveTheGroupTypeAsItWas) {
  // No right: the refusal and no dialog.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, CHGCLGRP = 0");
  quillane_testing::ExpectPermissionRefusal([this] { scope_->OnGroupTypeProperties(type_); }, kNoGroupRight);
  std::vector<DialogShown> shown;
  // A built-in group type, after the rights check.
  db().execute(L"UPDATE PERMISS SET CHGCLGRP = 1");
  // A copy with KAVRINGP set marks the node's type as fixed; the rights now pass, so the "fixed
  // group type" box is the next refusal.
  GROUPTYPEINFO fixed = *type_->m_pGroupTypeInfo;
  fixed.KAVRINGP = TRUE;
  type_->SetGroupTypeInfo(fixed);
  scope_->OnGroupTypeProperties(type_);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"This is a fixed group type which cannot be edited.");
  // An empty name keeps the dialog open.
  fixed.KAVRINGP = FALSE;
  type_->SetGroupTypeInfo(fixed);
  std::wstring kept;
  quillane_testing::AnswerOkThenCancel(
      shown, [](QWidget& dialog) { SetField(dialog, "name", L""); }, "description", kept);
  scope_->OnGroupTypeProperties(type_);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, L"Please enter a value for each edit box.");
  // Nothing from the three attempts reached the row.
  EXPECT_EQ(Stored(L"GROUPDSC"), std::vector<std::wstring>{L"Group 2"});
}

// The TEST_P cases only run once this macro instantiates the suite; GroupTypeTest is a separate
// fixture and needs its own line.
TOLMIRA_DB_TEST_SUITE(GroupHandlerTest);
TOLMIRA_DB_TEST_SUITE(GroupTypeTest);

}  // namespace
