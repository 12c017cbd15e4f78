// The view dialogs and handlers on both engines: a new view and its
// refusals, editing a view under its starting name, choosing the current
// view, and the wizard chooser.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTreeWidget>

#include "console/commands/menu/DlgRunWiz.h"
#include "console/controls/ScopeImages.h"
#include "console/dialogs/views/DlgNewCMView.h"
#include "console/scope/ComponentData.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "console/scope/tests/dialog_answers.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/text.h"
#include "testing/console/scope_fixture.h"

namespace {

using quillane_testing::AnswerNextDialog;
using quillane_testing::Choose;
using quillane_testing::DialogShown;
using quillane_testing::Header;
using scope_testing::SetField;

// The values Type puts into the new-view dialog. Each level defaults to "< Do not use >", so a
// case that gives only a name leaves every level unused. A view is public unless isPublic is set
// to false.
struct TypedView {
  std::wstring name;
  QString level1 = "< Do not use >";
  QString level2 = "< Do not use >";
  QString level3 = "< Do not use >";
  bool isPublic = true;
};

// Fills the dialog's children found by object name, in this order: name, the three levels, then
// the public box. Levels are chosen by their shown text, such as "Group 2", not by the value that
// gets stored.
void Type(QWidget& dialog, const TypedView& view) {
  SetField(dialog, "name", view.name);
  Choose(dialog, "level1", view.level1);
  Choose(dialog, "level2", view.level2);
  Choose(dialog, "level3", view.level3);
  dialog.findChild<QCheckBox*>("publicView")->setChecked(view.isPublic);
}

// The Client Manager and the Client Views folder of "Lab"; questions are
// answered with `answerYes_`.
class ViewDialogTest : public quillane_testing::ScopeDatabaseTest {
 protected:
  // After the base fixture is set up, installs a message-box answerer that records every box in
  // boxes_. It then builds the nodes the tests drive: Client Manager under the database node, and
  // Client Views under a Configuration Manager node.
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    // Stops when the base set-up failed, so no answerer or nodes are built on a broken fixture.
    if (HasFatalFailure()) return;
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      // A box whose type lacks the MB_YESNO bits is a plain notice and gets IDOK. Only yes/no
      // questions look at answerYes_.
      if ((request.type & tolmira::ui::MB_YESNO) == 0) return tolmira::ui::IDOK;
      return answerYes_ ? tolmira::ui::IDYES : tolmira::ui::IDNO;
    });
    NODEINFO header = Header(L"Client Manager", NODETYPE_CLIENT_MANAGER, databaseNode_);
    manager_ = scope_->CreateNode(databaseNode_, &header, true, true);
    header = Header(L"Configuration Manager", NODETYPE_CONFIGURATION_MANAGER, databaseNode_);
    CNode* configuration = scope_->CreateNode(databaseNode_, &header, true, true);
    header = Header(L"Client Views", NODETYPE_CLIENT_VIEWS, configuration);
    views_ = scope_->CreateNode(configuration, &header, true, true);
  }

  // The new-view command from the Client Manager: OK after typing, then
  // Cancel when the dialog stayed open (its name field then in `kept`).
  void NewView(const TypedView& view, std::wstring& kept, std::vector<DialogShown>& shown) {
    // The command acts on the selected scope item, so the Client Manager is made the data object
    // before OnNewView runs.
    driver_->scope_data_object(Item(manager_));
    quillane_testing::AnswerOkThenCancel(shown, [view](QWidget& dialog) { Type(dialog, view); }, "name", kept);
    scope_->OnNewView();
  }

  // Reads GROUP1, GROUP2, GROUP3 and USERID of the named view, one query per column, in that
  // order. "(none)" marks a column with no row, so StoredView(name)[0] == L"(none)" is the test
  // that no view of that name is stored.
  std::vector<std::wstring> StoredView(const std::wstring& name) {
    std::vector<std::wstring> row;
    for (const wchar_t* column : {L"GROUP1", L"GROUP2", L"GROUP3", L"USERID"}) {
      const auto texts = scope_testing::ColumnTexts(
          db(), (std::wstring(L"SELECT ") + column + L" FROM CLNTVIEW WHERE VIEWNAME = '" + name + L"'").c_str());
      row.push_back(texts.empty() ? L"(none)" : texts[0]);
    }
    return row;
  }

  // The current view of user 'anna' as kept in PERMISS, or "(none)" when she has no row. Before
  // any change it is "All Clients".
  std::wstring CurrentView() {
    const auto texts = scope_testing::ColumnTexts(db(), L"SELECT VIEWNAME FROM PERMISS WHERE USERID = 'anna'");
    return texts.empty() ? L"(none)" : texts[0];
  }

  // Looks up the view by exact name in the database's view list and adds a node for it under
  // Client Views, carrying the view's info. This gives OnViewProperties a node to edit. Returns
  // null when no view has that name.
  CNode* AddViewNode(const std::wstring& name) {
    std::list<tag_VIEWINFO>* list = nullptr;
    EXPECT_TRUE(scope_->Database()->GetViewList(databaseNode_->m_pDatabaseHandle, &list));
    for (const tag_VIEWINFO& view : *list) {
      if (view.VIEWNAME != name) continue;
      NODEINFO header = Header(name.c_str(), NODETYPE_VIEW, views_);
      CNode* node = scope_->CreateNode(views_, &header, false, false);
      node->SetViewInfo(view);
      return node;
    }
    return nullptr;
  }

  // The answer given to yes/no questions. It is true by default; a test sets it to false to refuse
  // a confirmation.
  bool answerYes_ = true;
  CNode* manager_ = nullptr;
  CNode* views_ = nullptr;
};

// A two-level public view is stored, becomes the current view and raises no message box. A private
// view with no levels is then stored under the user's id.
TEST_P(ViewDialogTest, ANewViewIsStoredAndBecomesTheCurrentOne) {
  std::vector<DialogShown> shown;
  std::wstring kept = L"(closed)";
  NewView({L"Sites", "Group 2", "Group 1"}, kept, shown);
  // An unchanged `kept` means OK closed the dialog, so the Cancel step never ran to read the name
  // back.
  EXPECT_EQ(kept, L"(closed)");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"New Client Manager View");
  EXPECT_EQ(shown[0].text, L"Please enter a name for the view and select a group hierarchy.");
  // The combo text "Group 2" is stored as "group2", and the level order is kept. The unused third
  // level, and the user id of a public view, read back as "(null)".
  EXPECT_EQ(StoredView(L"Sites"), (std::vector<std::wstring>{L"group2", L"group1", L"(null)", L"(null)"}));
  EXPECT_EQ(CurrentView(), L"Sites");
  EXPECT_TRUE(boxes_.empty());
  // A view of no level at all is allowed too.
  NewView({.name = L"Flat", .isPublic = false}, kept, shown);
  EXPECT_EQ(StoredView(L"Flat"), (std::vector<std::wstring>{L"(null)", L"(null)", L"(null)", L"anna"}));
}

// Each case raises exactly one box and keeps the dialog open, so the Cancel step reads back the
// typed name. The current view stays "All Clients", and no case stores anything.
TEST_P(ViewDialogTest, RefusedViewsKeepTheDialogOpenWithTheName) {
  const wchar_t* const kInUse =
      L"The view name 'ALL CLIENTS' is already in use.  It may already be used\nas someone else's private view or it "
      L"may share the same name\nas another view except for the case (e.g. 'viewname' vs.\n'ViewName').";
  const struct {
    const char* name;
    TypedView view;
    const wchar_t* caption;
    const wchar_t* text;
  } cases[] = {
      {"NoName", {L""}, L"Invalid Entry", L"Please enter a value for each edit box."},
      {"Quote", {L"Joe's"}, L"Invalid Entry",
       L"View names must contain more than just spaces and cannot use the following characters: ' |"},
      {"Bar", {L"a|b"}, L"Invalid Entry",
       L"View names must contain more than just spaces and cannot use the following characters: ' |"},
      {"SameGroups", {L"Twice", "Group 1", "Group 1"}, L"Invalid Entry",
       L"One or more of the groups you have chosen match.  Please select unique group combinations."},
      {"UnusedParent", {L"Gap", "Group 1", "< Do not use >", "Group 3"}, L"Invalid Entry",
       L"One or more of the levels has a parent level which is not used.  Please make sure any unused levels do not "
       L"have sub-levels which are in use."},
      {"CaseOfAnotherView", {L"ALL CLIENTS", "Group 1"}, L"Tolmira Warning", kInUse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the size check counts only this case's box.
    boxes_.clear();
    std::vector<DialogShown> shown;
    std::wstring kept = L"(closed)";
    NewView(c.view, kept, shown);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, c.caption);
    // Streams the narrowed text so that a mismatch shows the actual box text readably.
    EXPECT_EQ(boxes_[0].text, c.text) << tolmira::text::narrow(boxes_[0].text);
    EXPECT_EQ(kept, c.view.name);
    EXPECT_EQ(CurrentView(), L"All Clients");
  }
  // After all six refusals the table still holds only the starting view.
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT VIEWNAME FROM CLNTVIEW"),
            std::vector<std::wstring>{L"All Clients"});
}

TEST_P(ViewDialogTest, EditingAViewReplacesItUnderItsStartingName) {
  // Gives the starting view a first level, so the edit dialog's level1 should show "Group 1"
  // (checked below).
  db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1' WHERE VIEWNAME = 'All Clients'");
  CNode* node = AddViewNode(L"All Clients");
  ASSERT_NE(node, nullptr);
  // No: the dialog stays with the name.
  answerYes_ = false;
  std::vector<DialogShown> shown;
  std::wstring kept;
  QString level1;
  quillane_testing::AnswerOkThenCancel(
      shown,
      [&](QWidget& dialog) {
        level1 = dialog.findChild<QComboBox*>("level1")->currentText();
        // The view-wizard button is expected to be disabled while an existing view is being
        // edited.
        EXPECT_FALSE(dialog.findChild<QPushButton*>("viewWizard")->isEnabled());
        SetField(dialog, "name", L"Everyone");
      },
      "name", kept);
  // The confirmation is refused, so the dialog stays open, the Cancel step keeps "Everyone", and
  // no view of that name is stored.
  scope_->OnViewProperties(node);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Edit Client Manager View");
  EXPECT_EQ(level1, "Group 1");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Are you sure you want to change view \"All Clients\"?");
  EXPECT_EQ(kept, L"Everyone");
  EXPECT_EQ(StoredView(L"Everyone")[0], L"(none)");

  // Yes: the same view now bears the new name and the folder is read again.
  answerYes_ = true;
  // Only OK is queued this time: with a yes answer, the dialog closes after one OK.
  AnswerNextDialog("ok", shown, [](QWidget& dialog) {
    SetField(dialog, "name", L"Everyone");
    Choose(dialog, "level2", "Group 3");
  });
  scope_->OnViewProperties(node);
  // level1 keeps the stored 'group1' and level2 becomes 'group3'. The old name is gone, the
  // current view follows the rename, and the folder holds one node under the new name.
  EXPECT_EQ(StoredView(L"Everyone"), (std::vector<std::wstring>{L"group1", L"group3", L"(null)", L"(null)"}));
  EXPECT_EQ(StoredView(L"All Clients")[0], L"(none)");
  EXPECT_EQ(CurrentView(), L"Everyone");
  ASSERT_EQ(views_->Children().size(), 1u);
  EXPECT_EQ(std::wstring(views_->Children()[0]->m_szName), L"Everyone");
}

TEST_P(ViewDialogTest, WithoutTheRightNoViewDialogOpens) {
  // Clearing both ADMIN and CRTCLVWS takes the view rights away.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, CRTCLVWS = 0");
  // A new view: the dialog's own refusal.
  driver_->scope_data_object(Item(manager_));
  quillane_testing::ExpectPermissionRefusal(
      [this] { scope_->OnNewView(); },
      L"You do not have permission to modify views.  Please contact your administrator to obtain permission.");
  // A view's properties: the handler's refusal.
  CNode* node = AddViewNode(L"All Clients");
  // This wording differs from the dialog's own refusal (it has different text and three spaces),
  // which tells which check refused.
  quillane_testing::ExpectPermissionRefusal(
      [this, node] { scope_->OnViewProperties(node); },
      L"You do not have permission to create or edit views.   Please contact your administrator to obtain "
      L"permission.");
  std::vector<DialogShown> shown;
  // The right alone opens the dialog, whose public box only an administrator may tick.
  db().execute(L"UPDATE PERMISS SET CRTCLVWS = 1");
  bool publicEnabled = true;
  AnswerNextDialog("cancel", shown,
                   [&](QWidget& dialog) { publicEnabled = dialog.findChild<QCheckBox*>("publicView")->isEnabled(); });
  scope_->OnNewView();
  EXPECT_EQ(shown.back().caption, L"New Client Manager View");
  EXPECT_FALSE(publicEnabled);
}

TEST_P(ViewDialogTest, TheViewSelectionNamesTheChosenViewOrMakesANewOne) {
  // A second view, so the list offers more than "All Clients".
  db().execute(L"INSERT INTO CLNTVIEW (VIEWNAME, GROUP1) VALUES ('Sites', 'group2')");
  std::vector<DialogShown> shown;
  QString selected;
  // Records the preselected entry, which should be the current view, then picks "Sites".
  AnswerNextDialog("ok", shown, [&](QWidget& dialog) {
    auto* list = dialog.findChild<QComboBox*>("views");
    selected = list->currentText();
    list->setCurrentIndex(list->findText("Sites"));
  });
  std::wstring name;
  // The chosen name comes back through `name`, and the return value is the button's answer.
  EXPECT_EQ(scope_->RunSelectViewDialog(databaseNode_->m_pDatabaseHandle, name), tolmira::ui::IDOK);
  EXPECT_EQ(shown.back().caption, L"Select Client Manager View");
  EXPECT_EQ(selected, "All Clients");
  EXPECT_EQ(name, L"Sites");

  // New...: the new view is listed and selected, and Cancel is off.
  bool cancelEnabled = true;
  // Two answers are queued in order. The first clicks "newView" on the selection dialog; the
  // second answers the new-view dialog that this click opens.
  AnswerNextDialog("newView", shown);
  AnswerNextDialog("ok", shown, [&](QWidget& dialog) {
    Type(dialog, {L"Rooms", "Group 3"});
    // Once the new view's dialog has closed, the selection again.
    QTimer::singleShot(50, [&] {
      QWidget* selection = QApplication::activeModalWidget();
      selected = selection->findChild<QComboBox*>("views")->currentText();
      cancelEnabled = selection->findChild<QPushButton*>("cancel")->isEnabled();
      selection->findChild<QPushButton*>("ok")->click();
    });
  });
  EXPECT_EQ(scope_->RunSelectViewDialog(databaseNode_->m_pDatabaseHandle, name), tolmira::ui::IDOK);
  EXPECT_EQ(selected, "Rooms");
  // Once a new view has been made from the selection, Cancel is expected to be disabled.
  EXPECT_FALSE(cancelEnabled);
  EXPECT_EQ(name, L"Rooms");

  // The view-wizard button answers for the caller.
  AnswerNextDialog("viewWizard", shown);
  // The wizard button returns IDC_VIEW_WIZARD instead of IDOK, leaving it to the caller to act.
  EXPECT_EQ(scope_->RunSelectViewDialog(databaseNode_->m_pDatabaseHandle, name), quillane::IDC_VIEW_WIZARD);
}

TEST_P(ViewDialogTest, TheMenuSwitchesTheViewAndOpensTheWizardChooser) {
  db().execute(L"INSERT INTO CLNTVIEW (VIEWNAME, GROUP1) VALUES ('Sites', 'group2')");
  driver_->scope_data_object(Item(manager_));
  std::vector<DialogShown> shown;
  AnswerNextDialog("ok", shown, [](QWidget& dialog) { Choose(dialog, "views", "Sites"); });
  // The switch command is expected to return S_FALSE even when the chosen view becomes current.
  EXPECT_EQ(scope_->Command(kMenuSwitchView, nullptr), S_FALSE);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Select Client Manager View");
  EXPECT_EQ(CurrentView(), L"Sites");

  // The selection is set again before the second command.
  driver_->scope_data_object(Item(manager_));
  AnswerNextDialog("cancel", shown);
  // The wizard chooser is cancelled: it is the second dialog shown, and no box appears.
  scope_->Command(kMenuRunWizard, nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].caption, L"Select Wizard");
  EXPECT_TRUE(boxes_.empty());
}

// The table gives the item to select, whether OK should close the chooser, and the wizard Chosen()
// should report. A category such as "Report Manager" or no selection leaves the chooser open and
// chooses nothing.
TEST_P(ViewDialogTest, TheWizardChooserStartsOnlyAWizard) {
  const struct {
    const char* name;
    QString item;  // none: nothing selected
    bool closes;
    std::optional<quillane::ConsoleWizard> chosen;
  } cases[] = {
      {"View", "View Wizard", true, quillane::ConsoleWizard::view},
      {"Distribution", "Software Distribution Wizard", true, quillane::ConsoleWizard::softwareDistribution},
      {"Category", "Report Manager", false, std::nullopt},
      {"Nothing", QString(), false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    quillane::CDlgRunWiz dialog(scope_);
    bool stillOpen = false;
    // A zero-delay timer runs once DoModal's loop starts. It selects the item, clicks OK, notes
    // whether the dialog is still visible, and clicks Cancel if so, so DoModal always returns.
    QTimer::singleShot(0, &dialog, [&] {
      auto* tree = dialog.findChild<QTreeWidget*>("wizards");
      const auto found = tree->findItems(c.item, Qt::MatchExactly | Qt::MatchRecursive);
      // A null item, or a text not found, clears the selection.
      tree->setCurrentItem(c.item.isNull() || found.isEmpty() ? nullptr : found.front());
      dialog.findChild<QPushButton*>("ok")->click();
      stillOpen = dialog.isVisible();
      if (stillOpen) dialog.findChild<QPushButton*>("cancel")->click();
    });
    dialog.DoModal();
    EXPECT_EQ(stillOpen, !c.closes);
    EXPECT_EQ(dialog.Chosen(), c.chosen);
    // The chooser speaks only when nothing was chosen; a chosen wizard runs
    // and may say what it needs.
    if (c.closes) {
      for (const auto& box : boxes_) EXPECT_NE(box.text, L"Please select a wizard to run.");
    } else {
      // Only the nothing-selected case shows a box; a selected category stays silent.
      EXPECT_EQ(boxes_.size(), c.item.isNull() ? 1u : 0u);
    }
    if (c.item.isNull() && !boxes_.empty()) {
      EXPECT_EQ(boxes_[0].text, L"Please select a wizard to run.");
    }
  }
}

// The chooser's tree shows each manager's image (its own while selected)
// and each wizard's, pieces of the scope strip.
TEST_P(ViewDialogTest, TheWizardChoosersTreeShowsItsImages) {
  // Renders an icon at 16x16 in the given mode and converts it to ARGB32, so icons from different
  // sources compare pixel by pixel.
  const auto drawn = [](const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  const quillane::ScopeImages strip;
  quillane::CDlgRunWiz dialog(scope_);
  auto* tree = dialog.findChild<QTreeWidget*>("wizards");
  const QTreeWidgetItem* manager = tree->findItems("Client Manager", Qt::MatchExactly).value(0);
  ASSERT_NE(manager, nullptr);
  // Two null images would compare equal, so this first checks that strip image 6 really renders.
  EXPECT_FALSE(drawn(strip.Icon(6)).isNull());
  // The manager is expected to use strip image 6 normally and image 7 when selected, and its
  // single child wizard image 36.
  EXPECT_EQ(drawn(manager->icon(0)), drawn(strip.Icon(6)));
  EXPECT_EQ(drawn(manager->icon(0), QIcon::Selected), drawn(strip.Icon(7)));
  ASSERT_EQ(manager->childCount(), 1);
  EXPECT_EQ(drawn(manager->child(0)->icon(0)), drawn(strip.Icon(36)));
}

TOLMIRA_DB_TEST_SUITE(ViewDialogTest);

}  // namespace
