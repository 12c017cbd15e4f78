#pragma once
// What the scope pane's suites share: answering the console's own modal
// dialogs by their buttons, and the connection record of a test database
// as the console fills it.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/console/installed_database_server.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "dbserver/operations/Records.h"
#include "platform/com/activation/activation.h"
#include "platform/net/share/share_account.h"
#include "testing/mmc/snapin_driver.h"
#include "platform/ui/message_box.h"
#include "testing/temp_root.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/bounded_copy.h"
#include "testing/db/db_fixture.h"

namespace scope_testing {

// A dialog the scope pane showed: its caption and text.
struct DialogShown {
  std::wstring caption;
  std::wstring text;
};

// Once the next modal dialog is shown: records it, lets `fill` set its
// fields, and presses `button`.
inline void AnswerNextDialog(const char* button, std::vector<DialogShown>& shown,
                             std::function<void(QWidget&)> fill = {}) {
  QTimer::singleShot(0, [button, &shown, fill] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return AnswerNextDialog(button, shown, fill);
    const auto* text = dialog->findChild<QLabel*>("text");
    if (text == nullptr) text = dialog->findChild<QLabel*>("prompt");
    shown.push_back({dialog->windowTitle().toStdWString(), text ? text->text().toStdWString() : std::wstring()});
    if (fill) fill(*dialog);
    dialog->findChild<QPushButton*>(button)->click();
  });
}

// Types `text` into the line edit named `name` of the dialog.
inline void SetField(QWidget& dialog, const char* name, const std::wstring& text) {
  dialog.findChild<QLineEdit*>(name)->setText(QString::fromStdWString(text));
}

inline DBCONNECTINFO ConnectionRecord(const tolmira::testing::TestDatabase& database) {
  namespace odbc = tolmira::odbc;
  const auto attributes = odbc::parse_connection_string(database.connection_string());
  const auto attribute = [&](const wchar_t* name) { return odbc::find_attribute(attributes, name).value_or(L""); };
  DBCONNECTINFO info;
  if (database.engine() == odbc::Engine::sqlite) {
    info.nDatabaseType = DBCONNECT_SQLITE;
    tolmira::text::copy_bounded(info.szServer, std::wstring_view(attribute(L"Database")));
  } else {
    info.nDatabaseType = DBCONNECT_POSTGRESQL;
    const std::wstring server = attribute(L"Servername") + L":" + attribute(L"Port") + L"/" + attribute(L"Database");
    tolmira::text::copy_bounded(info.szServer, std::wstring_view(server));
    tolmira::text::copy_bounded(info.szUser, std::wstring_view(attribute(L"UID")));
    tolmira::text::copy_bounded(info.szPassword, std::wstring_view(attribute(L"PWD")));
  }
  return info;
}

// The first column of every row of a query, "(null)" for NULL.
inline std::vector<std::wstring> ColumnTexts(tolmira::odbc::Connection& db, const wchar_t* sql) {
  std::vector<std::wstring> texts;
  tolmira::odbc::Statement query(db, sql);
  query.execute({});
  while (query.fetch()) texts.push_back(query.get_text(1).value_or(L"(null)"));
  return texts;
}

// The actions of the audit log, in order.
inline std::vector<std::wstring> LoggedActions(tolmira::odbc::Connection& db) {
  return ColumnTexts(db, L"SELECT ACTION FROM LOG ORDER BY TRANSID");
}

// A test database with the system's schema, the database server installed
// in a private root, and every message box recorded and answered OK.
// StartScopePane makes the scope pane, initialised in the recording console
// with its root expanded.
class ScopePaneFixture : public tolmira::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    CreateDatabase();
    ASSERT_FALSE(HasFatalFailure());
    quillane_testing::InstallDatabaseServer(GORVANTREL_FILE, root_.path());
    ASSERT_FALSE(HasFatalFailure());
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return tolmira::ui::IDOK;
    });
  }

  // The test database's schema and first rows.
  virtual void CreateDatabase() { create_schema(); }

  void StartScopePane() {
    scope_ = new CComponentData();
    driver_ = std::make_unique<tolmira::mmc::testing::SnapinDriver>(scope_);
    scope_->Release();  // the driver holds the object from here on
    ASSERT_EQ(driver_->initialize(), S_OK);
    // The root's first expansion runs the database set-up wizard, since the
    // console holds no database yet: it is cancelled here.
    QTimer cancelWizard;
    cancelWizard.setSingleShot(true);
    QObject::connect(&cancelWizard, &QTimer::timeout, [this] {
      if (auto* wizard = QApplication::activeModalWidget(); wizard != nullptr && wizard->inherits("QDialog")) {
        rootWizardShown_ = wizard->objectName() == "CSheetDBWiz";
        static_cast<QDialog*>(wizard)->reject();
      }
    });
    cancelWizard.start(0);
    EXPECT_EQ(driver_->expand(driver_->root()), S_OK);
  }

  // Lets the database open as the console opens it: the MASTER repository
  // has a share with a login ("pw" scrambled: each byte inverted, two
  // hexadecimal digits a byte), and the database has been set up before.
  void MakeDatabaseOpenable() {
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\depot\\master', SWREPUSR = 'share', SWREPPWD = '8F88'");
    db().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
  }

  // Makes the share whose folder is `shareFolder` admit only the MASTER
  // repository's account that MakeDatabaseOpenable stores: "share" with
  // the password "pw" (its SHA-512 crypt hash).
  static void GuardShareWithMasterAccount(const std::filesystem::path& shareFolder) {
    std::ofstream(tolmira::net::share_account_file(shareFolder))
        << "share:$6$tolmirasalt$XxVbnTfgjBKnLZ0QIpI/xP2sQpNvYy9pyKgFQLAnRzBz5OPhCE32/7wGpwNJlXY2jB57TtJnCOgDVX6N7A5bq1\n";
  }

  // Adds a database node "Lab" with the connection record and expands it,
  // which opens the database and adds its manager folders.
  CNode* AddAndOpenDatabaseNode(const DBCONNECTINFO& info) {
    NODEINFO header{};
    tolmira::text::copy_bounded(header.szName, L"Lab");
    header.nNodeType = NODETYPE_DATABASE;
    header.pParent = &scope_->Root();
    header.nImage = 2;
    CNode* node = scope_->CreateNode(&scope_->Root(), &header, true, true);
    node->SetConnectInfo(info, true);
    driver_->expand(node->m_hScopeItem);
    return node;
  }

  HSCOPEITEM Item(const CNode* node) const { return node->m_hScopeItem; }

  void TearDown() override {
    driver_.reset();
    scope_ = nullptr;
    CoFreeUnusedLibraries();
    tolmira::ui::SetMessageBoxAnswerer(nullptr);
    DbTest::TearDown();
  }

  tolmira::testing::TempRoot root_;
  std::vector<tolmira::ui::MessageBoxRequest> boxes_;
  // The root's expansion ran the database set-up wizard.
  bool rootWizardShown_ = false;
  CComponentData* scope_ = nullptr;
  std::unique_ptr<tolmira::mmc::testing::SnapinDriver> driver_;
};

}  // namespace scope_testing
