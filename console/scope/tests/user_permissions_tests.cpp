// Users and their rights through the console on both engines: an account
// of this machine picked in the user browser (the netui2 library, loaded by
// name) becomes a user with every right, which the rights snapshot of a
// session of that user then reports; the permissions dialog stores what its
// boxes say and never leaves the database without an administrator. The
// account is a local one that each test makes with useradd and removes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QTreeWidget>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "console/scope/rights/Permissions.h"
#include "console/scope/tests/configuration_fixture.h"
#include "console/scope/tests/dialog_driver.h"
#include "console/util/system/LoggedOnUser.h"
#include "platform/text/text.h"

namespace {

using quillane_testing::DialogDriver;
using scope_testing::ColumnTexts;

// The dialog's refusal when unchecking would leave the database with no administrator.
constexpr const wchar_t* kLastAdministratorText =
    L"At least one user must have administrator privileges for this database.";

// A fill callback that clears only the administrator box and leaves every other box as loaded.
void UncheckAdministrator(QWidget& dialog) { dialog.findChild<QCheckBox*>("administrator")->setChecked(false); }

// Each test makes a local account and puts the user-browser library into the system directory;
// tests that need root skip without it.
class UserPermissionsTest : public quillane_testing::ConfigurationTest {
 protected:
  void SetUp() override {
    ConfigurationTest::SetUp();
    if (HasFatalFailure()) return;
    // The process id keeps the account name apart between test processes running at once.
    account_ = "tlm" + std::to_string(::getpid());
    const std::string add = "useradd -M -N -c 'Test Kiosk' -s /usr/sbin/nologin " + account_;
    // Without root, useradd is never run; the account name is cleared so TearDown deletes no
    // account.
    if (::geteuid() != 0 || std::system(add.c_str()) != 0) {
      account_.clear();
      GTEST_SKIP() << "useradd is not available to this test";
    }
    // The local computer name becomes the domain part of UserId.
    ASSERT_TRUE(quillane::GetLocalComputerName(domain_));
    // The user browser library, installed in the system directory.
    std::filesystem::create_directories(tolmira::fs::system_dir());
    // The library is copied under the name the console loads it by;
    // WithoutTheBrowserLibraryNobodyIsAdded deletes it to see the failure.
    std::filesystem::copy_file(NETUI2_FILE, tolmira::fs::system_dir() / "libnetui2.so");
  }

  void TearDown() override {
    // Only an account this fixture made is deleted.
    if (!account_.empty()) std::system(("userdel " + account_).c_str());
    ConfigurationTest::TearDown();
  }

  std::wstring Account() const { return tolmira::text::widen(account_); }
  // The DOMAIN\account form in which the browser stores the user.
  std::wstring UserId() const { return domain_ + L"\\" + Account(); }

  // A user node below the users folder with the user's row.
  CNode* UserNode(const std::wstring& userId) {
    // Reads the user rows from the server and matches the id without case, then builds a node
    // carrying that row. The USERID is then set to the caller's spelling, so the dialog sees
    // "ANNA" while the server stores "anna". No match fails the test and returns nullptr.
    std::list<PERMISSINFO>* users = nullptr;
    EXPECT_TRUE(scope_->Database()->GetUserPermissionList(databaseNode_->m_pDatabaseHandle, &users));
    for (const PERMISSINFO& user : *users) {
      if (tolmira::text::iequals(user.USERID, userId)) {
        NODEINFO header = quillane_testing::Header(userId.c_str(), NODETYPE_USER, users_);
        CNode* node = scope_->CreateNode(users_, &header, false, false);
        node->SetPermissionInfo(user);
        node->m_pPermissionInfo->USERID = userId;  // as the caller spells it
        return node;
      }
    }
    ADD_FAILURE() << "no user";
    return nullptr;
  }

  // Arms the driver for "userPerms" before OnUserProperties opens the dialog for the node.
  DialogDriver::Outcome EditUser(CNode* node, const DialogDriver::Fill& fill) {
    MakeCurrent(users_);
    DialogDriver driver("userPerms", fill);
    scope_->OnUserProperties(node);
    return driver.Result();
  }

  // Four digits in the order ADMIN, CRTCLVWS, SUBNET, REPORT; for example "0111" means no ADMIN
  // with the other three set, and "none" means no row exists.
  std::wstring Flags(const std::wstring& userId) {
    const auto rows = ColumnTexts(
        db(), (L"SELECT CAST(ADMIN AS VARCHAR(1)) || CAST(CRTCLVWS AS VARCHAR(1)) || CAST(SUBNET AS VARCHAR(1)) || "
               L"CAST(REPORT AS VARCHAR(1)) FROM PERMISS WHERE USERID = '" + userId + L"'").c_str());
    return rows.empty() ? L"none" : rows.front();
  }

  std::string account_;
  std::wstring domain_;
};

TEST_P(UserPermissionsTest, AnAccountPickedInTheBrowserGetsTheRightsItsSessionReports) {
  MakeCurrent(users_);
  DialogDriver browser("userBrowser", [this](QWidget& dialog) {
    auto* accounts = dialog.findChild<QTreeWidget*>("accounts");
    // Column 0 holds the account name and column 1 its description; the match must be exact and
    // unique.
    const auto found = accounts->findItems(QString::fromStdString(account_), Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front()->text(1), QStringLiteral("Test Kiosk"));
    accounts->setCurrentItem(found.front());
  });
  scope_->OnNewUser();
  ASSERT_TRUE(browser.Shown()) << LastBoxText();
  EXPECT_EQ(browser.Title(), L"Pick a user");
  EXPECT_TRUE(boxes_.empty()) << LastBoxText();
  // Added without ADMIN and with every right; the folder shows it.
  EXPECT_EQ(Flags(UserId()), L"0111");
  // A new user gets the public view.
  EXPECT_EQ(ColumnTexts(db(), (L"SELECT VIEWNAME FROM PERMISS WHERE USERID = '" + UserId() + L"'").c_str()),
            std::vector<std::wstring>{L"All Clients"});  // the public view
  bool listed = false;
  for (const auto& child : users_->Children()) listed = listed || std::wstring(child->m_szName) == UserId();
  EXPECT_TRUE(listed);

  // A session of that user: the rights snapshot reports every right, not ADMIN.
  IDatabaseComponent* database = scope_->Database();
  // A copy of the node's connection info, used to open a separate session in the picked user's
  // name.
  DBCONNECTINFO info = *databaseNode_->m_pConnectInfo;
  DbConnection* session = database->OpenDatabase(&info);
  ASSERT_NE(session, nullptr) << *database->GetLastErrorText();
  const std::wstring user = UserId();
  ASSERT_TRUE(database->InitUserSession(session, &info, &user)) << *database->GetLastErrorText();
  std::vector<std::wstring> warnings;
  // The rights snapshot reports its problems through the callback; an empty list means it read
  // every right.
  const CPermissions rights(database, session, [&](const std::wstring& text) { warnings.push_back(text); });
  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(rights.ADMIN);
  // Pointers to every right except ADMIN, each of which must be set for the new user.
  for (const auto right : {&CPermissions::CRTCLVWS, &CPermissions::CHGCLGRP, &CPermissions::CHGCLINFO,
                           &CPermissions::CLSEARCH, &CPermissions::DELCLNT, &CPermissions::SWMGR,
                           &CPermissions::CRTSWCAT, &CPermissions::REGISTER, &CPermissions::DISTRSW,
                           &CPermissions::MODPEND, &CPermissions::SUBNET, &CPermissions::REPORT,
                           &CPermissions::ARCHIVELOG, &CPermissions::REMOTESDW, &CPermissions::MANADDCLIENT}) {
    EXPECT_TRUE(rights.*right);
  }
  database->CloseDatabase(session);
}

// Without the library the console shows two boxes, the load failure and then a system error text,
// and adds no row.
TEST_P(UserPermissionsTest, WithoutTheBrowserLibraryNobodyIsAdded) {
  std::filesystem::remove(tolmira::fs::system_dir() / "libnetui2.so");
  MakeCurrent(users_);
  scope_->OnNewUser();
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, L"Can't load netui2.dll library");
  EXPECT_EQ(boxes_[1].text, L"The request is not supported.\r\n");
  EXPECT_EQ(Flags(UserId()), L"none");
}

TEST_P(UserPermissionsTest, CancellingTheBrowserAddsNobody) {
  MakeCurrent(users_);
  // The browser is answered with cancel, so OnNewUser returns without writing.
  DialogDriver browser("userBrowser", {}, "cancel");
  scope_->OnNewUser();
  EXPECT_TRUE(browser.Shown());
  EXPECT_EQ(Flags(UserId()), L"none");
  EXPECT_TRUE(boxes_.empty());
}

// The expected flags "1000" show anna as an administrator. The dialog refuses to drop her flag on
// its own check, keeping the dialog open and writing nothing.
TEST_P(UserPermissionsTest, TheLastAdministratorKeepsTheFlag) {
  CNode* anna = UserNode(L"anna");
  const auto outcome = EditUser(anna, UncheckAdministrator);
  ASSERT_TRUE(outcome.shown);
  EXPECT_TRUE(outcome.stayedOpen);
  EXPECT_EQ(LastBoxText(), kLastAdministratorText);
  EXPECT_EQ(Flags(L"anna"), L"1000");
}

// The uppercase spelling gets past the dialog's case-sensitive check, so the refusal text comes
// from the server.
TEST_P(UserPermissionsTest, TheServerRefusesToLoseTheLastAdministratorWithItsText) {
  // The dialog compares user names with case; the server does not, and
  // refuses with its own text, which the dialog shows.
  CNode* anna = UserNode(L"ANNA");
  const auto outcome = EditUser(anna, UncheckAdministrator);
  EXPECT_TRUE(outcome.stayedOpen);
  EXPECT_EQ(LastBoxText(), L"There should be at least on Admin in database. Update denied.");
  EXPECT_EQ(Flags(L"anna"), L"1000");
}

// Checking administrator disables the other right boxes. The stored "1101" keeps the earlier
// CRTCLVWS and REPORT checks, drops SUBNET and sets ADMIN.
TEST_P(UserPermissionsTest, TheAdministratorBoxDisablesTheRightsAndTheirChecksAreStored) {
  MakeCurrent(users_);
  DialogDriver browser("userBrowser", [this](QWidget& dialog) {
    auto* accounts = dialog.findChild<QTreeWidget*>("accounts");
    accounts->setCurrentItem(accounts->findItems(QString::fromStdString(account_), Qt::MatchExactly, 0).front());
  });
  scope_->OnNewUser();
  ASSERT_EQ(Flags(UserId()), L"0111");
  CNode* user = UserNode(UserId());
  bool disabled = false;
  const auto outcome = EditUser(user, [&](QWidget& dialog) {
    dialog.findChild<QCheckBox*>("modifySubnets")->setChecked(false);
    dialog.findChild<QCheckBox*>("administrator")->setChecked(true);
    disabled = !dialog.findChild<QCheckBox*>("modifySubnets")->isEnabled();
  });
  EXPECT_FALSE(outcome.stayedOpen) << LastBoxText();
  EXPECT_TRUE(disabled);
  EXPECT_EQ(Flags(UserId()), L"1101");
  // With another administrator the flag may go.
  const auto removed = EditUser(UserNode(UserId()), UncheckAdministrator);
  EXPECT_FALSE(removed.stayedOpen) << LastBoxText();
  EXPECT_EQ(Flags(UserId()), L"0101");
}

// The console user's own row starts as "1010". A no answer keeps the dialog open and stores
// nothing; a yes stores "0010".
TEST_P(UserPermissionsTest, GivingUpOnesOwnAdministratorFlagIsAskedFirst) {
  const std::wstring self = scope_->ConsoleUserName();
  ASSERT_FALSE(self.empty());
  db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, CRTCLVWS, SUBNET, REPORT) VALUES (?, 1, 0, 1, 0)", {self});
  // Sets the answer given to question boxes shown through the dialog layer.
  AnswerQuestions(tolmira::ui::IDNO);
  EXPECT_TRUE(EditUser(UserNode(self), UncheckAdministrator).stayedOpen);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text,
            L"You are about to remove administrator privileges for your user account.  Administrator privileges are "
            L"required to modify permissions so you will be unable to undo this action.  Are you sure you want to do "
            L"this?");
  EXPECT_EQ(Flags(self), L"1010");
  AnswerQuestions(tolmira::ui::IDYES);
  EXPECT_FALSE(EditUser(UserNode(self), UncheckAdministrator).stayedOpen) << LastBoxText();
  EXPECT_EQ(Flags(self), L"0010");
}

TEST_P(UserPermissionsTest, OnlyAdministratorsEditPermissions) {
  // Clearing ADMIN for everyone takes it from the console user too, while keeper keeps the
  // database with one administrator.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0");
  db().execute(L"INSERT INTO PERMISS (USERID, ADMIN) VALUES ('keeper', 1)");
  std::vector<scope_testing::DialogShown> shown;
  scope_testing::AnswerNextDialog("ok", shown);
  // The refusal comes before the dialog opens, so the empty fill callback is never run.
  EXPECT_FALSE(EditUser(UserNode(L"keeper"), {}).shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"You do not have permission to modify user permissions.   Please contact your "
                           L"administrator to obtain permission.");
}

TOLMIRA_DB_TEST_SUITE(UserPermissionsTest);

}  // namespace
