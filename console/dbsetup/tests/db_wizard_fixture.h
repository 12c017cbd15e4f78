#pragma once
// The database set-up wizard driven as an administrator drives it: the scope
// pane in the recording console runs the wizard, and a script fills its pages
// by their object names and presses its buttons by their ids, on a fresh
// database made by scripts/create-db.sh (both engines). Message boxes are
// recorded and answered OK.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/password_scrambler.h"
#include "console/dbsetup/SheetDBWiz.h"
#include "console/util/system/LoggedOnUser.h"
#include "platform/fs/paths/roots.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"
#include "services/common/service_database_login.h"
#include "testing/console/scope_test_support.h"
#include "testing/process/nss_wrapped_run.h"

namespace dbsetup_testing {

namespace odbc = tolmira::odbc;
using tolmira::ui::PropertySheet;

// The warning of the server page before it restarts the service.
inline constexpr const wchar_t* kRestartBox =
    L"It appears the Tolmira Service was unable to connect to the database.  This can happen if the service starts "
    L"before the MDAC installation is completed.  The Tolmira Service will now be restarted.  Please run the 'Show "
    L"Tolmira Services' executable and check the Client Communications section for problems.  If none are found you "
    L"may hit 'Next' to continue.";

inline std::wstring ThisMachine() {
  std::wstring name;
  quillane::GetLocalComputerName(name);
  return name;
}

// The wizard while a script runs on it.
class WizardDriver {
 public:
  explicit WizardDriver(PropertySheet& sheet) : sheet_(sheet) {}

  void Type(const char* field, const std::wstring& text) {
    sheet_.findChild<QLineEdit*>(field)->setText(QString::fromStdWString(text));
  }
  void Choose(const char* radio) { sheet_.findChild<QRadioButton*>(radio)->setChecked(true); }
  void Press(const char* button) { sheet_.findChild<QPushButton*>(button)->click(); }
  void Click(int id) { Button(id)->click(); }
  QPushButton* Button(int id) const { return static_cast<QPushButton*>(tolmira::ui::FindControl(&sheet_, id)); }
  bool Offers(int id) const { return Button(id)->isVisibleTo(&sheet_) && Button(id)->isEnabled(); }
  int Page() const { return sheet_.ActivePage()->DialogId(); }
  void Next() { Click(tolmira::ui::ID_WIZNEXT); }
  void Finish() { Click(tolmira::ui::ID_WIZFINISH); }
  void Cancel() { Click(tolmira::ui::IDCANCEL_BUTTON); }
  PropertySheet& Sheet() { return sheet_; }

 private:
  PropertySheet& sheet_;
};

class DbWizardTest : public scope_testing::ScopePaneFixture {
 protected:
  void SetUp() override {
    ScopePaneFixture::SetUp();
    if (HasFatalFailure()) return;
    SetSharedLogin();
    std::filesystem::create_directories(root_.path() / "shares" / "MASTER");
    base_ = root_.path() / "base";
    std::filesystem::create_directories(base_);
    tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"BaseDir",
                                    base_.wstring());
    // The user browser library, installed in the system directory.
    std::filesystem::create_directories(tolmira::fs::system_dir());
    std::filesystem::copy_file(NETUI2_FILE, tolmira::fs::system_dir() / "libnetui2.so");
    StartScopePane();
  }

  // A fresh database as scripts/create-db.sh makes one.
  void CreateDatabase() override {
    const std::string script = std::string(std::getenv("TOLMIRA_SOURCE_DIR")) + "/scripts/create-db.sh";
    const std::string target = engine() == odbc::Engine::sqlite
                                   ? tolmira::text::narrow(Attribute(L"Database"))
                                   : tolmira::text::narrow(database().connection_string());
    const std::string command = "bash '" + script + "' " +
                                (engine() == odbc::Engine::sqlite ? "sqlite" : "postgresql") + " '" + target +
                                "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  std::wstring Attribute(const wchar_t* name) const {
    const auto attributes = odbc::parse_connection_string(database().connection_string());
    return odbc::find_attribute(attributes, name).value_or(L"");
  }

  // The console and the services log in with the test server's login.
  void SetSharedLogin() {
    tolmira::registry::Key key;
    ASSERT_EQ(key.create(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira"), ERROR_SUCCESS);
    key.set_string(kDatabaseUserValue, Attribute(L"UID"));
    key.set_string(kDatabasePasswordValue, ScramblePassword(Attribute(L"PWD")));
  }

  // What page 2 takes for the test database.
  const char* KindButton() const { return engine() == odbc::Engine::sqlite ? "sqlite" : "postgresql"; }
  std::wstring ServerText() const {
    if (engine() == odbc::Engine::sqlite) return Attribute(L"Database");
    return Attribute(L"Servername") + L":" + Attribute(L"Port") + L"/" + Attribute(L"Database");
  }

  // Runs the wizard as the scope pane does while `script` acts on it; a
  // script that leaves it open has it cancelled.
  void RunWizard(const std::function<void(WizardDriver&)>& script) {
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<PropertySheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      WizardDriver driver(*sheet);
      script(driver);
      if (sheet->isVisible()) sheet->reject();
    });
    scope_->RunDatabaseWizard();
  }

  // Pages 1 and 2 filled with the test database; Next not yet pressed on page 2.
  void ToServerPage(WizardDriver& wizard, const std::wstring& server) {
    wizard.Type("name", L"Lab");
    wizard.Type("description", L"The lab's terminals");
    wizard.Next();
    wizard.Choose(KindButton());
    wizard.Type("server", server);
  }

  // Presses 'Add a New User' and picks `account` in the user browser, or
  // cancels it for an empty name; the browser's title.
  static std::wstring PickInUserBrowser(WizardDriver& wizard, const std::string& account) {
    auto title = std::make_shared<std::wstring>();
    QTimer::singleShot(0, [title, account] {
      QWidget* browser = QApplication::activeModalWidget();
      if (browser == nullptr || browser->objectName() != QString("userBrowser")) return;
      *title = browser->windowTitle().toStdWString();
      if (account.empty()) return browser->findChild<QPushButton*>("cancel")->click();
      auto* accounts = browser->findChild<QTreeWidget*>("accounts");
      const auto found = accounts->findItems(QString::fromStdString(account), Qt::MatchExactly, 0);
      EXPECT_EQ(found.size(), 1) << account;
      if (found.size() == 1) accounts->setCurrentItem(found.front());
      browser->findChild<QPushButton*>("ok")->click();
    });
    wizard.Press("addUser");
    return *title;
  }

  std::vector<std::wstring> Boxes() const {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_) texts.push_back(box.text);
    return texts;
  }
  // Whether this run of the test goes on as a domain administrator. The
  // logged-on user is one in a run of the test of its own, under
  // nss_wrapper, whose group file gives "Domain Admins" that user: this
  // call starts that run and answers false, and answers true within it. No
  // mount namespace is needed.
  bool RunAsDomainAdministrator() {
    if (tolmira::testing::InNssWrappedRun()) return true;
    quillane::LoggedOnUser user;
    EXPECT_TRUE(quillane::GetLoggedOnUser(user));
    tolmira::testing::RerunUnderNssWrapper(root_.path() / "nss",
                                           {"Domain Admins:x:64999:" + tolmira::text::narrow(user.user)});
    return false;
  }
  // Pages 1 and 2, then Next twice on page 2: the service is restarted once
  // and the database, still without a repository, goes to the repository page.
  void ToRepositoryPage(WizardDriver& wizard) {
    ToServerPage(wizard, ServerText());
    wizard.Next();
    EXPECT_EQ(wizard.Page(), quillane::IDD_DBWIZ_SERVER);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{kRestartBox});
    wizard.Next();
    EXPECT_EQ(wizard.Page(), quillane::IDD_DBWIZ_REPOSITORY);
  }

  std::wstring MasterPath() {
    return Single(L"SELECT COALESCE(SWREPPATH, '') FROM SWREPS WHERE SWREPNAME = 'MASTER'");
  }
  std::vector<std::wstring> Users() {
    return scope_testing::ColumnTexts(db(), L"SELECT USERID FROM PERMISS ORDER BY USERID");
  }

  std::filesystem::path base_;

  std::wstring Single(const wchar_t* sql) {
    const auto texts = scope_testing::ColumnTexts(db(), sql);
    return texts.size() == 1 ? texts.front() : L"(" + std::to_wstring(texts.size()) + L" rows)";
  }
};

}  // namespace dbsetup_testing
