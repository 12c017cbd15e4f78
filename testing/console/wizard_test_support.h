#pragma once
// Driving the console's wizards in tests: the steps a test takes on a wizard
// once it shows modally, its buttons and controls by id or name, the
// information dialog a step brings up, and the message boxes answered in
// the order a test gives.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "testing/console/scope_test_support.h"

namespace wizard_testing {

using tolmira::ui::PropertySheet;

// The tries, 10 ms apart, before a test stops waiting for a window.
inline constexpr int kWaitTries = 500;

// Once a wizard shows modally, `steps` act on it; a wizard they leave open
// is cancelled. Nothing happens when no wizard shows in time.
inline void DriveNextWizard(std::function<void(PropertySheet&)> steps, int triesLeft = kWaitTries) {
  QTimer::singleShot(triesLeft == kWaitTries ? 0 : 10, [steps, triesLeft] {
    auto* sheet = dynamic_cast<PropertySheet*>(QApplication::activeModalWidget());
    if (sheet == nullptr) {
      if (triesLeft > 0) DriveNextWizard(steps, triesLeft - 1);
      return;
    }
    steps(*sheet);
    if (sheet->isVisible()) sheet->reject();
  });
}

// Once the modal window named `objectName` shows (on top of the wizard):
// records its caption and text and presses the button named `button`.
inline void AnswerWindow(const char* objectName, const char* button, std::vector<scope_testing::DialogShown>& shown,
                         int triesLeft = kWaitTries) {
  QTimer::singleShot(10, [objectName, button, &shown, triesLeft] {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || window->objectName() != objectName) {
      if (triesLeft > 0) AnswerWindow(objectName, button, shown, triesLeft - 1);
      return;
    }
    const auto* text = window->findChild<QLabel*>("text");
    shown.push_back({window->windowTitle().toStdWString(), text ? text->text().toStdWString() : std::wstring()});
    window->findChild<QPushButton*>(button)->click();
  });
}

template <class Control>
Control* ById(const QWidget& window, int id) {
  return dynamic_cast<Control*>(tolmira::ui::FindControl(&window, id));
}

template <class Control>
Control* ByName(const QWidget& window, const char* name) {
  return window.findChild<Control*>(name);
}

inline void Click(const PropertySheet& sheet, int buttonId) { ById<QPushButton>(sheet, buttonId)->click(); }

inline int ActivePageId(const PropertySheet& sheet) { return sheet.ActivePage()->DialogId(); }

// Message boxes recorded and answered from `answers` in order, OK once
// they run out.
inline void AnswerMessageBoxes(std::vector<tolmira::ui::MessageBoxRequest>& boxes, std::deque<int>& answers) {
  tolmira::ui::SetMessageBoxAnswerer([&boxes, &answers](const tolmira::ui::MessageBoxRequest& request) {
    boxes.push_back(request);
    if (answers.empty()) return tolmira::ui::IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  });
}

}  // namespace wizard_testing

#include <initializer_list>
#include <string_view>
#include <tuple>

#include "testing/console/scope_fixture.h"
#include "testing/db/permissions.h"

namespace wizard_testing {

// The scope pane with the database node "Lab" open as "anna" (the first
// user, an administrator) and its manager folders, and four clients in
// groups of three levels:
//   North > Sales > Floor1: Alpha     North > Sales > Floor2: Bravo
//   North > Support > Floor1: Charlie South > Sales > Floor1: Delta
// Message boxes are answered from answers_, OK once they run out.
class WizardScopeTest : public quillane_testing::ScopeDatabaseTest {
 protected:
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    AnswerMessageBoxes(boxes_, answers_);
    for (const auto& [mac, name, group1, group2, group3] :
         {std::tuple{L"0A0000000001", L"Alpha", L"North", L"Sales", L"Floor1"},
          std::tuple{L"0A0000000002", L"Bravo", L"North", L"Sales", L"Floor2"},
          std::tuple{L"0A0000000003", L"Charlie", L"North", L"Support", L"Floor1"},
          std::tuple{L"0A0000000004", L"Delta", L"South", L"Sales", L"Floor1"}}) {
      db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, GROUP2, GROUP3, OS) VALUES (?, ?, ?, ?, ?, 'CE')",
                   {mac, name, group1, group2, group3});
    }
    AddManagerNodes(databaseNode_);
  }

  // The manager folders of an open database node, as its expansion adds them.
  void AddManagerNodes(CNode* database) {
    scope_->AddManagerNodes(database);
    database->m_bExpanded = true;
  }

  // A PERMISS row for `user` with the named rights and the view.
  void AddUser(const std::wstring& user, const std::wstring& view, std::initializer_list<std::wstring_view> rights) {
    db().execute(
        L"INSERT INTO PERMISS (USERID, ADMIN, SWMGR, REGISTER, DISTRSW, CLSEARCH, DELCLNT, MODPEND, REPORT, CHGCLGRP, "
        L"CRTSWCAT, CHGCLINFO, CRTCLVWS, SUBNET, VIEWNAME, ARCHIVELOG, REMOTESDW, MANADDCLIENT) "
        L"VALUES (?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?, 0, 0, 0)",
        {user, view});
    if (rights.size() != 0) gorvantrel::testing::GrantRights(db(), user, rights);
  }

  // A second database node on the same database, opened as `user`, who is
  // from then on the database object's current user; with its manager folders.
  CNode* OpenAs(const std::wstring& user) {
    // Set-up is over: the user is not made an administrator on the way in.
    db().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
    IDatabaseComponent* database = scope_->Database();
    DBCONNECTINFO info = quillane_testing::ConnectionRecord(this->database());
    NODEINFO header = quillane_testing::Header(L"Lab as another user", NODETYPE_DATABASE, &scope_->Root());
    CNode* node = scope_->CreateNode(&scope_->Root(), &header, false, true);
    node->SetConnectInfo(info, true);
    node->m_pDatabaseHandle = database->OpenDatabase(&info);
    EXPECT_NE(node->m_pDatabaseHandle, nullptr) << *database->GetLastErrorText();
    EXPECT_TRUE(database->InitUserSession(node->m_pDatabaseHandle, &info, &user)) << *database->GetLastErrorText();
    scope_->InsertScopeItem(&scope_->Root(), node, true);
    AddManagerNodes(node);
    return node;
  }

  // Makes the node the scope pane's current node, as the console does when
  // it asks for the node's data object.
  void MakeCurrent(const CNode* node) { driver_->scope_data_object(Item(node)); }

  // The names of the scope items below the node's item.
  std::vector<std::wstring> ScopeChildren(HSCOPEITEM item) {
    std::vector<std::wstring> names;
    for (const HSCOPEITEM child : driver_->children(item)) names.push_back(driver_->scope_text(child));
    return names;
  }

  static std::vector<std::wstring> ChildNames(const CNode* node) {
    std::vector<std::wstring> names;
    for (const auto& child : node->Children()) names.emplace_back(child->m_szName);
    return names;
  }

  std::deque<int> answers_;
  std::vector<scope_testing::DialogShown> dialogs_;
};

}  // namespace wizard_testing
