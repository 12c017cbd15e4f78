#pragma once
// The scope pane with the test database open as the node "Lab", its console
// user an administrator, as the dialogs that work on a database need it.
// Modal dialogs are driven with DriveNextDialog: the test's steps run once
// the dialog shows, and whatever is still open after them is cancelled.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "testing/console/scope_test_support.h"
#include "testing/db/table_text.h"

namespace scope_testing {

// Once the next modal dialog shows: `steps` get it, then a dialog still open
// is cancelled through its button "cancel" (or closed).
inline void DriveNextDialog(std::function<void(QWidget&)> steps) {
  QTimer::singleShot(0, [steps] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return DriveNextDialog(steps);
    steps(*dialog);
    if (QApplication::activeModalWidget() != dialog) return;
    if (auto* cancel = dialog->findChild<QPushButton*>("cancel")) {
      cancel->click();
    } else {
      dialog->close();
    }
  });
}

// The console's registry key, which the installation makes.
inline bool CreateProductKey() {
  tolmira::registry::Key key;
  return key.create(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira") == ERROR_SUCCESS;
}

// Presses the dialog's button of that object name.
inline void Press(QWidget& dialog, const char* button) { dialog.findChild<QPushButton*>(button)->click(); }

class DatabaseNodeFixture : public ScopePaneFixture {
 protected:
  void SetUp() override {
    ScopePaneFixture::SetUp();
    if (HasFatalFailure()) return;
    MakeDatabaseOpenable();
    StartScopePane();
    ASSERT_FALSE(HasFatalFailure());
    db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, VIEWNAME) VALUES (?, 1, 'All Clients')",
                 {scope_->ConsoleUserName()});
    databaseNode_ = AddAndOpenDatabaseNode(ConnectionRecord(database()));
    ASSERT_NE(databaseNode_->m_pDatabaseHandle, nullptr);
    ASSERT_TRUE(boxes_.empty()) << std::string(boxes_[0].text.begin(), boxes_[0].text.end());
  }

  // The first node of `type` below the database node, depth first, with
  // every folder on the way expanded.
  CNode* Folder(std::int32_t type) { return Find(databaseNode_, type); }
  CNode* Find(CNode* node, std::int32_t type) {
    for (const auto& child : node->Children()) {
      if (child->m_nNodeType == type) return child.get();
    }
    for (const auto& child : node->Children()) {
      if (child->m_hScopeItem == 0) continue;
      driver_->expand(Item(child.get()));
      if (CNode* found = Find(child.get(), type)) return found;
    }
    return nullptr;
  }

  // The texts of the boxes shown so far.
  std::vector<std::wstring> BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    return texts;
  }

  std::vector<std::wstring> Rows(std::wstring_view sql) { return RowsOf(db(), sql); }

  CNode* databaseNode_ = nullptr;
};

}  // namespace scope_testing
