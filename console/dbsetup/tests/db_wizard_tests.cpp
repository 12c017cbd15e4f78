// The database set-up wizard on a fresh database made by create-db.sh, on
// both engines: the walk through its pages, the first set-up stored as one
// change, and bad input that keeps the wizard on its page with its message.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/dbsetup/PageDBWiz7.h"
#include "console/dbsetup/PageDBWiz8.h"
#include "console/dbsetup/ServiceRestart.h"
#include "console/dbsetup/tests/db_wizard_fixture.h"
#include "console/util/system/PasswordScrambling.h"
#include "dbserver/operations/RefusalTexts.h"
#include "platform/profile/profile.h"

namespace dbsetup_testing {
namespace {

using quillane::IDD_DBWIZ_FINISH;
using quillane::IDD_DBWIZ_REPOSITORY;
using quillane::IDD_DBWIZ_SERVER;
using quillane::IDD_DBWIZ_SUBNETS;
using quillane::IDD_DBWIZ_USERS;
using tolmira::ui::ID_WIZBACK;
using tolmira::ui::ID_WIZFINISH;

// An empty subclass, so these parameterised tests get their own suite name; the tests read
// engine() where the two engines differ.
class DbWizard : public DbWizardTest {};

TEST_P(DbWizard, AFreshDatabaseGetsItsRepositoryUsersAndSubnetsAtOnceAndANode) {
  // The outer run only starts the nss_wrapper rerun and gets false, so it stops here; the checks
  // below run inside the rerun, as a domain administrator.
  if (!RunAsDomainAdministrator()) return;
  const std::wstring consoleUser = scope_->ConsoleUserName();
  // A share of this machine, backed by the shares/MASTER folder that SetUp makes.
  const std::wstring repository = L"\\\\" + ThisMachine() + L"\\MASTER";
  RunWizard([&](WizardDriver& wizard) {
    EXPECT_TRUE(wizard.Offers(tolmira::ui::ID_WIZNEXT));
    ToRepositoryPage(wizard);
    wizard.Type("path", repository);
    wizard.Type("password", L"s3cret");
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_USERS);
    EXPECT_TRUE(wizard.Offers(ID_WIZBACK));
    // The picked account is stored later with the console user's domain, as DOMAIN\nobody.
    EXPECT_EQ(PickInUserBrowser(wizard, "nobody"), L"Pick a user");
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_SUBNETS);
    wizard.Type("ipAddress", L"192.168.7.10");
    wizard.Type("subnetMask", L"255.255.255.0");
    wizard.Type("subnetDescription", L"Lab floor");
    wizard.Press("addSubnet");
    // Nothing of the set-up is in the database before the subnet page's Next.
    EXPECT_EQ(Single(L"SELECT RUNONCE FROM PARAMTR"), L"1");
    EXPECT_EQ(MasterPath(), L"");
    // The console user is already listed before anything of the set-up is stored.
    EXPECT_EQ(Users(), std::vector<std::wstring>{consoleUser});
    // This Next stores the repository path, the users and the subnet together.
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_FINISH);
    EXPECT_TRUE(wizard.Offers(ID_WIZBACK));
    EXPECT_TRUE(wizard.Offers(ID_WIZFINISH));
    wizard.Finish();
  });

  // Only the server page's restart warning; the restart at hand-over adds no box.
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{kRestartBox});
  // RUNONCE goes from 1 to 0 once the first set-up is stored.
  EXPECT_EQ(Single(L"SELECT RUNONCE FROM PARAMTR"), L"0");
  // The stored path gains the trailing backslash: \\HOST\MASTER becomes \\HOST\MASTER\.
  EXPECT_EQ(MasterPath(), repository + L"\\");
  // The domain is the part of the console user before its first backslash.
  const std::wstring domain = consoleUser.substr(0, consoleUser.find(L'\\'));
  std::vector<std::wstring> expected{consoleUser, domain + L"\\nobody"};
  // Sorted because Users() reads with ORDER BY USERID.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Users(), expected);
  EXPECT_EQ(Single(L"SELECT SUBNET || ' ' || IP || ' ' || SUBNETMASK || ' ' || SUBNETDS FROM SUBNET"),
            L"192.168.7.255 192.168.7.10 255.255.255.0 Lab floor");
  // A service that runs meanwhile is told to reload its subnet list.
  EXPECT_EQ(Single(L"SELECT ACTION FROM RTPEND WHERE CLMACADD IS NULL AND ARG1 IS NULL"), L"RefreshSubnets");

  // swrep.ini hands the share account to the service.
  const std::wstring ini = (base_ / "swrep.ini").wstring();
  // An empty default makes a missing key fail the comparisons below.
  const auto key = [&](const wchar_t* name) { return tolmira::profile::read_string(ini, L"SWREP", name, L"", 260); };
  EXPECT_EQ(key(L"path"), repository + L"\\");
  // Only the password was typed; the account written is the console user, split at its backslash
  // into DOMAIN and USERNAME.
  EXPECT_EQ(key(L"DOMAIN") + L"\\" + key(L"USERNAME"), consoleUser);
  // The file holds the password scrambled; unscrambling it gives back what was typed.
  EXPECT_EQ(quillane::UnscrambleToCString(key(L"PASSWORD")), L"s3cret");

  ASSERT_EQ(scope_->Root().Children().size(), 1u);
  const CNode& node = *scope_->Root().Children().front();
  EXPECT_EQ(std::wstring(node.m_szName), L"Lab");
  EXPECT_EQ(node.m_nNodeType, NODETYPE_DATABASE);
  // Each engine maps to its own connection type.
  EXPECT_EQ(node.m_pConnectInfo->nDatabaseType,
            engine() == odbc::Engine::sqlite ? DBCONNECT_SQLITE : DBCONNECT_POSTGRESQL);
  EXPECT_EQ(std::wstring(node.m_pConnectInfo->szServer), ServerText());
  EXPECT_EQ(std::wstring(node.m_pConnectInfo->szDescription), L"The lab's terminals");
  EXPECT_EQ(std::wstring(node.m_pConnectInfo->szUser), L"") << "the node opens with the shared login";
}

TEST_P(DbWizard, ADatabaseSetUpBeforeGoesFromTheServerPageStraightToFinish) {
  // A repository path, RUNONCE 0 and the console user as administrator make the database count as
  // set up, so the server page skips the set-up pages.
  db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\depot\\master\\', SWREPUSR = 'share', SWREPPWD = '8F88'");
  db().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
  const std::wstring consoleUser = scope_->ConsoleUserName();
  db().execute(L"INSERT INTO PERMISS (USERID, ADMIN) VALUES (?, 1)", {consoleUser});
  RunWizard([&](WizardDriver& wizard) {
    ToServerPage(wizard, ServerText());
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_FINISH);
    // Finish is reached straight from the server page, and Back is not offered there.
    EXPECT_FALSE(wizard.Offers(ID_WIZBACK));
    EXPECT_TRUE(wizard.Offers(ID_WIZFINISH));
    wizard.Finish();
  });
  // No restart warning here, unlike on the fresh database.
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
  ASSERT_EQ(scope_->Root().Children().size(), 1u);
  const CNode& node = *scope_->Root().Children().front();
  // The node's record takes the MASTER path the database already held.
  EXPECT_EQ(std::wstring(node.m_pConnectInfo->szMasterRepPath), L"\\\\depot\\master\\");
}

TEST_P(DbWizard, CancelLeavesTheConsoleAndTheDatabaseAsTheyWere) {
  EXPECT_TRUE(rootWizardShown_) << "the root of a console without databases runs the wizard";
  RunWizard([&](WizardDriver& wizard) {
    ToServerPage(wizard, ServerText());
    // Cancelled from the server page before its Next.
    wizard.Cancel();
  });
  EXPECT_TRUE(scope_->Root().Children().empty());
  // RUNONCE still 1: nothing of the set-up reached the database.
  EXPECT_EQ(Single(L"SELECT RUNONCE FROM PARAMTR"), L"1");
}

// What page 2 refuses: each case keeps the wizard on the server page with
// its message, and adds no node.
TEST_P(DbWizard, AServerPageThatCannotUseTheDatabaseStaysWithTheReason) {
  // A text file in the database's folder, given as a SQLite file.
  const std::filesystem::path notADatabase = database().folder() / "notes.txt";
  std::ofstream(notADatabase) << "These are not the tables you are looking for.\n";
  struct Case {
    const char* what;
    // Set for a case that applies to one engine only; the loop skips it on the other.
    std::optional<odbc::Engine> only;
    std::function<std::wstring()> arrange;  // the server text
    std::wstring message;                   // the start of the one box
  };
  const std::vector<Case> cases = {
      {"a server that does not answer", odbc::Engine::postgresql, [] { return std::wstring(L"127.0.0.1:1/tolmira"); },
       L"Tolmira could not connect to the database: "},
      {"a file that is not there", odbc::Engine::sqlite, [] { return std::wstring(L"/nonexistent/tolmira.db"); },
       L"Tolmira could not connect to the database: "},
      // Without a VERSION table the database server takes it for an older database.
      {"a file that is not a database", odbc::Engine::sqlite, [&] { return notADatabase.wstring(); },
       L"The database you are trying to access is older than this version of Tolmira."},
      {"a schema too old", std::nullopt,
       [this] {
         db().execute(L"UPDATE VERSION SET VERSION = '2.5'");
         return ServerText();
       },
       L"The database you are trying to access is older than this version of Tolmira.  Please run version 3.02 of "
       L"the Tolmira Service to update the database."},
      {"a schema too new", std::nullopt,
       [this] {
         db().execute(L"UPDATE VERSION SET VERSION = '4.0', COMPATIBLE = 0");
         return ServerText();
       },
       L"The database you are trying to access is newer than this version of Tolmira.  Please upgrade Tolmira to the "
       L"latest version before trying to access this database."},
  };
  // The original version, put back before each case so that one case's change does not reach the
  // next.
  const std::wstring version = Single(L"SELECT VERSION FROM VERSION");
  for (const Case& c : cases) {
    if (c.only && *c.only != engine()) continue;
    SCOPED_TRACE(c.what);
    // COMPATIBLE is set back to 1 as well, undoing the too-new case.
    db().execute(L"UPDATE VERSION SET VERSION = ?, COMPATIBLE = 1", {version});
    const std::wstring server = c.arrange();
    boxes_.clear();
    RunWizard([&](WizardDriver& wizard) {
      ToServerPage(wizard, server);
      wizard.Next();
      EXPECT_EQ(wizard.Page(), IDD_DBWIZ_SERVER);
      // The reason comes as a message box; the page's status label stays empty.
      EXPECT_TRUE(wizard.Sheet().findChild<QLabel*>("status")->text().isEmpty());
      wizard.Cancel();
    });
    // Exactly one box per case; on a mismatch the last box text is printed.
    ASSERT_EQ(boxes_.size(), 1u) << tolmira::text::narrow(Boxes().empty() ? L"" : Boxes().back());
    EXPECT_TRUE(Boxes()[0].starts_with(c.message)) << tolmira::text::narrow(Boxes()[0]);
    EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
    EXPECT_TRUE(scope_->Root().Children().empty());
  }
}

// The later pages' refusals: each keeps its page with its message, and the
// database keeps nothing of the set-up.
TEST_P(DbWizard, BadInputOnTheLaterPagesStaysAndWritesNothing) {
  if (!RunAsDomainAdministrator()) return;
  const std::wstring consoleUser = scope_->ConsoleUserName();
  std::vector<std::wstring> seen;
  RunWizard([&](WizardDriver& wizard) {
    ToRepositoryPage(wizard);
    boxes_.clear();
    // A local path is refused: the first box.
    wizard.Type("path", L"C:\\Tolmira");
    wizard.Next();
    EXPECT_EQ(wizard.Page(), IDD_DBWIZ_REPOSITORY);
    // A share on a host that cannot be reached is refused with the console user named: the second
    // box.
    wizard.Type("path", L"\\\\nohost.invalid\\share");
    wizard.Next();
    EXPECT_EQ(wizard.Page(), IDD_DBWIZ_REPOSITORY);
    wizard.Type("path", L"\\\\" + ThisMachine() + L"\\MASTER");
    wizard.Type("password", L"pw");
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_USERS);
    // Cancelling the browser still returns its title, and no user is added.
    EXPECT_EQ(PickInUserBrowser(wizard, ""), L"Pick a user") << "Cancel in the browser adds nobody";
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_SUBNETS);
    // A mask whose one-bits are not contiguous is refused: the third box.
    wizard.Type("ipAddress", L"10.9.8.7");
    wizard.Type("subnetMask", L"255.0.255.0");
    wizard.Press("addSubnet");
    // A valid subnet, whose key is 10.9.8.255.
    wizard.Type("ipAddress", L"10.9.8.7");
    wizard.Type("subnetMask", L"255.255.255.0");
    wizard.Press("addSubnet");
    // Someone else stores the same subnet meanwhile: the whole set-up is refused.
    db().execute(L"INSERT INTO SUBNET (SUBNET) VALUES ('10.9.8.255')");
    // The duplicate key fails the single change, so none of the set-up is stored: the fourth box.
    wizard.Next();
    EXPECT_EQ(wizard.Page(), IDD_DBWIZ_SUBNETS);
    // Copied before Cancel, while the wizard is still open.
    seen = Boxes();
    wizard.Cancel();
  });
  // Four boxes, because the restart warning was cleared after reaching the repository page.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0],
            L"The Software Repository path must be a network path (e.g. \"\\\\MachineName\\Tolmira\").  Please "
            L"navigate to the shared Software Repository directory via Network Neighborhood.");
  EXPECT_TRUE(seen[1].starts_with(L"This wizard cannot be run because Tolmira could not connect to the Software "
                                  L"Repository \\\\nohost.invalid\\share as user \"" + consoleUser + L"\"."))
      << tolmira::text::narrow(seen[1]);
  EXPECT_EQ(seen[2], L"Please enter a valid I.P. address and subnet mask.");
  EXPECT_EQ(seen[3], DuplicateKeyRefusal(L"SUBNET"));

  EXPECT_EQ(Single(L"SELECT RUNONCE FROM PARAMTR"), L"1");
  EXPECT_EQ(MasterPath(), L"");
  EXPECT_EQ(Users(), std::vector<std::wstring>{consoleUser});
  // The single row is the one inserted by the test, not the wizard's.
  EXPECT_EQ(Single(L"SELECT COUNT(*) FROM SUBNET"), L"1");
  // No swrep.ini: the hand-over follows only a stored set-up.
  EXPECT_FALSE(std::filesystem::exists(base_ / "swrep.ini"));
  EXPECT_TRUE(scope_->Root().Children().empty());
}

// The repository page's browse button: the folder chosen below a share of
// this machine is shown as its network path, which Next then stores.
TEST_P(DbWizard, TheRepositoryFolderChosenInTheBrowserIsShownAsItsNetworkPath) {
  // Already set up but without a MASTER path, so the wizard shows the repository page, and its
  // Next goes to Finish with no users or subnet page.
  db().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
  db().execute(L"INSERT INTO PERMISS (USERID, ADMIN) VALUES (?, 1)", {scope_->ConsoleUserName()});
  const std::filesystem::path folder = root_.path() / "shares" / "MASTER" / "pkgs";
  std::filesystem::create_directories(folder);
  const std::wstring repository = L"\\\\" + ThisMachine() + L"\\MASTER\\pkgs";
  std::wstring shown;
  RunWizard([&](WizardDriver& wizard) {
    ToRepositoryPage(wizard);
    // Answers the folder dialog that the browse button opens, choosing the pkgs folder below the
    // MASTER share.
    QTimer::singleShot(0, [folder] {
      auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(browser, nullptr);
      browser->selectFile(QString::fromStdString(folder.string()));
      static_cast<QDialog*>(browser)->accept();
    });
    wizard.Press("browse");
    // Read right after browsing: the field shows \\HOST\MASTER\pkgs, not the local folder.
    shown = wizard.Sheet().findChild<QLineEdit*>("path")->text().toStdWString();
    wizard.Type("password", L"pw");
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_FINISH);
    wizard.Finish();
  });
  EXPECT_EQ(shown, repository);
  // Next stored the shown network path, with the trailing backslash added.
  EXPECT_EQ(MasterPath(), repository + L"\\");
}

// The server refuses the shared login: the console asks for another one once,
// and the wizard goes on with it; the node keeps no password of its own.
TEST_P(DbWizard, ARefusedLoginIsAskedForOnceOnTheServerPage) {
  if (engine() != odbc::Engine::postgresql) GTEST_SKIP() << "a SQLite database has no login";
  db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\depot\\master\\', SWREPUSR = 'share', SWREPPWD = '8F88'");
  db().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
  db().execute(L"INSERT INTO PERMISS (USERID, ADMIN) VALUES (?, 1)", {scope_->ConsoleUserName()});
  // A wrong shared password in the registry makes the server refuse the first login.
  tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", kDatabasePasswordValue,
                                  ScramblePassword(L"Wr0ng-shared-pa55"));
  std::vector<scope_testing::DialogShown> prompts;
  RunWizard([&](WizardDriver& wizard) {
    ToServerPage(wizard, ServerText());
    // Answers the credential prompt with the test server's real password.
    scope_testing::AnswerNextDialog("ok", prompts, [&](QWidget& dialog) {
      EXPECT_EQ(dialog.objectName(), QString("networkPassword"));
      scope_testing::SetField(dialog, "password", Attribute(L"PWD"));
    });
    wizard.Next();
    ASSERT_EQ(wizard.Page(), IDD_DBWIZ_FINISH);
    wizard.Finish();
  });
  // Exactly one prompt; the retry with that password succeeds.
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
  ASSERT_EQ(scope_->Root().Children().size(), 1u);
  // The node keeps no password; it opens with the shared login.
  EXPECT_EQ(std::wstring(scope_->Root().Children().front()->m_pConnectInfo->szPassword), L"");
}

TOLMIRA_DB_TEST_SUITE(DbWizard);

TEST(DbWizardSubnet, TheKeyIsTheBroadcastAddressOfTheMachinesSubnet) {
  const struct {
    const wchar_t* address;
    const wchar_t* mask;
    const wchar_t* broadcast;  // empty: refused
  } cases[] = {
      {L"192.168.7.10", L"255.255.255.0", L"192.168.7.255"},
      {L"10.1.2.3", L"255.0.0.0", L"10.255.255.255"},
      {L"172.16.5.1", L"255.255.240.0", L"172.16.15.255"},
      {L"10.1.2.3", L"255.0.255.0", L""},
      {L"10.1.2.3", L"0.0.0.0", L""},
      {L"10.1.2.3", L"255.255.255.255", L""},
      {L"10.1.2", L"255.255.255.0", L""},
      {L"host", L"255.255.255.0", L""},
  };
  for (const auto& c : cases) {
    const auto subnet = quillane::SubnetOf(c.address, c.mask, L"d");
    EXPECT_EQ(subnet ? subnet->SUBNET : L"", c.broadcast) << tolmira::text::narrow(c.address);
  }
}

TEST(DbWizardRestart, TheServiceIsAddressedOnTheDatabasesMachine) {
  const std::wstring here = L"\\\\" + ThisMachine();
  // A local SQLite path means this machine; a network path means its host.
  EXPECT_EQ(quillane::DatabaseMachine(DBCONNECT_SQLITE, L"/var/lib/tolmira/data/tolmira.db"), here);
  EXPECT_EQ(quillane::DatabaseMachine(DBCONNECT_SQLITE, L"\\\\files\\data\\tolmira.db"), L"\\\\files");
  // For PostgreSQL the host before the colon is used, with or without a port.
  EXPECT_EQ(quillane::DatabaseMachine(DBCONNECT_POSTGRESQL, L"dbhost:5433/tolmira"), L"\\\\dbhost");
  EXPECT_EQ(quillane::DatabaseMachine(DBCONNECT_POSTGRESQL, L"localhost"), L"\\\\localhost");
}

}  // namespace
}  // namespace dbsetup_testing
