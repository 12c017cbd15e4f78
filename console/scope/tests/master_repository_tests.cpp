// The MASTER repository through the console on both engines: moving its
// location to a share of this computer asks for the local folder, which
// goes into the registry; and the repair of a database node whose MASTER
// repository has no location stores it and opens the database again.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "console/scope/tests/configuration_fixture.h"
#include "console/scope/tests/dialog_driver.h"
#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/registry/registry.h"

namespace {

using quillane_testing::DialogDriver;
using scope_testing::ColumnTexts;
using scope_testing::SetField;

// Fixture for the MASTER repository tests. SetUp gives the repository rows a share path with a
// trailing backslash, a share login and an FTP location. It also records this machine's name so
// that a test can build a location on a share of this computer.
class MasterRepositoryTest : public quillane_testing::ConfigurationTest {
 protected:
  void SetUp() override {
    ConfigurationTest::SetUp();
    // If the base setup failed fatally, there may be no database to update, so SetUp stops here.
    if (HasFatalFailure()) return;
    // The UPDATE has no WHERE clause, so it sets every SWREPS row. The tests then compare
    // SWREPPATH against one-element vectors, so they expect the table to hold a single row.
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\depot\\master\\', SWREPUSR = 'DEPOT\\share', SWREPPWD = '8F88', "
                 L"FTPPATH = 'ftp://depot/master', FTPUSR = 'ftp', FTPPWD = '8F88'");
    // The name is needed to form a location such as \\LAB1\Tolmira for a computer named LAB1.
    // ASSERT here ends the test before any test body runs.
    ASSERT_TRUE(quillane::GetLocalComputerName(computer_));
  }

  // Builds a fresh node named MASTER under the repositories folder and loads it with the first
  // entry of the database's repository list. The list must therefore hold at least one row.
  CNode* MasterNode() {
    std::list<SWREPINFO>* list = nullptr;
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros can only be used in
    // functions that return void.
    EXPECT_TRUE(scope_->Database()->GetSWRepList(databaseNode_->m_pDatabaseHandle, &list));
    NODEINFO header = quillane_testing::Header(L"MASTER", NODETYPE_REPOSITORY, repositories_);
    CNode* node = scope_->CreateNode(repositories_, &header, false, false);
    node->SetRepositoryInfo(list->front());
    return node;
  }

  // This machine's name, filled by SetUp.
  std::wstring computer_;
};

TEST_P(MasterRepositoryTest, MovingTheMasterToThisComputerAsksForItsLocalFolder) {
  tolmira::registry::Key install;
  // The install key must exist before the move, because the chosen local folder is written under
  // it and read back from kSoftwareRepositoryDirectory further down.
  ASSERT_EQ(install.create(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kInstallKey), ERROR_SUCCESS);
  std::filesystem::create_directories(tolmira::fs::drives_dir() / "c" / "Repos");
  // The location has no trailing backslash; the stored SWREPPATH is expected to gain one.
  const std::wstring location = L"\\\\" + computer_ + L"\\Tolmira";
  CNode* master = MasterNode();
  MakeCurrent(repositories_);

  bool nameDisabled = false;
  // The handler records whether the name field is disabled, so that MASTER's name can be checked
  // as not editable, and then types the new location.
  DialogDriver edit("editSWRep", [&](QWidget& dialog) {
    nameDisabled = !dialog.findChild<QLineEdit*>("name")->isEnabled();
    SetField(dialog, "location", location);
  });
  std::vector<std::wstring> refusals;
  // The first local-path answer names a folder that does not exist, so the move is refused.
  DialogDriver missing("swRepLocalPath", [&](QWidget& dialog) { SetField(dialog, "localPath", L"C:\\Missing"); });
  scope_->OnRepositoryProperties(master);
  EXPECT_TRUE(nameDisabled);
  // A folder that does not exist is refused, and the edit stays open.
  EXPECT_TRUE(missing.StayedOpen());
  // at(0) throws if no box was shown, and gtest reports that as a failure instead of reading an
  // element that isn't there.
  EXPECT_EQ(boxes_.at(0).text,
            L"The Software Repository path must be a valid local path (e.g. \"C:\\\\Program Files\\\\Tolmira\").  "
            L"Please check your typing or navigate to the shared Software Repository directory.");
  EXPECT_TRUE(edit.StayedOpen());
  // The refused move leaves the stored path as SetUp wrote it.
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SWREPPATH FROM SWREPS"), std::vector<std::wstring>{L"\\\\depot\\master\\"});

  // Cleared so that any box printed at the next check comes from the second attempt only.
  boxes_.clear();
  DialogDriver again("editSWRep", [&](QWidget& dialog) { SetField(dialog, "location", location); });
  DialogDriver local("swRepLocalPath", [&](QWidget& dialog) { SetField(dialog, "localPath", L"C:\\Repos\\"); });
  // A new MASTER node is built and loaded from the database again for the second attempt.
  scope_->OnRepositoryProperties(MasterNode());
  // Printing the last box text shows why the edit stayed open if it did.
  EXPECT_FALSE(again.StayedOpen()) << (boxes_.empty() ? L"" : boxes_.back().text);
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SWREPPATH FROM SWREPS"), std::vector<std::wstring>{location + L"\\"});
  std::wstring folder;
  ASSERT_TRUE(quillane::RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kInstallKey,
                                       quillane::kSoftwareRepositoryDirectory, folder));
  // The registry value drops the trailing backslash that was typed in C:\Repos\.
  EXPECT_EQ(folder, L"C:\\Repos");
  // The database node and the scope pane take the new MASTER logon.
  EXPECT_EQ(std::wstring(databaseNode_->m_pConnectInfo->szMasterRepPath), location + L"\\");
  EXPECT_EQ(scope_->MasterRepositoryPath(), location + L"\\");
  // The location changed, but the scope pane still reports the password pw.
  EXPECT_EQ(scope_->MasterRepositoryPassword(), L"pw");
  // The move also leaves exactly one RebuildBootFloppy action in RTPEND.
  EXPECT_EQ(ColumnTexts(db(), L"SELECT ACTION FROM RTPEND"), std::vector<std::wstring>{L"RebuildBootFloppy"});
}

TEST_P(MasterRepositoryTest, MovingTheMasterElsewhereAsksFirst) {
  CNode* master = MasterNode();
  MakeCurrent(repositories_);
  // The question about changing the MASTER location is answered No, so nothing is stored.
  AnswerQuestions(tolmira::ui::IDNO);
  DialogDriver edit("editSWRep", [](QWidget& dialog) { SetField(dialog, "location", L"\\\\other\\share"); });
  scope_->OnRepositoryProperties(master);
  EXPECT_TRUE(edit.StayedOpen());
  ASSERT_FALSE(boxes_.empty());
  // Only the start of the question is compared.
  EXPECT_TRUE(boxes_.back().text.starts_with(L"If you are changing the location of your MASTER software repository"));
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SWREPPATH FROM SWREPS"), std::vector<std::wstring>{L"\\\\depot\\master\\"});
}

TEST_P(MasterRepositoryTest, RepairingAMissingLocationStoresItAndOpensTheDatabase) {
  // The repository row keeps its ID but loses its location and login.
  db().execute(L"UPDATE SWREPS SET SWREPPATH = NULL, SWREPUSR = NULL, SWREPPWD = NULL");
  // With RUNONCE at 0, reopening the database skips the first-time setup that RUNONCE = 1
  // triggers.
  db().execute(L"UPDATE PARAMTR SET RUNONCE = 0");
  // The console user, who opens the database again, administers it.
  db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, VIEWNAME) VALUES (?, 1, 'All Clients')",
               {scope_->ConsoleUserName()});
  // These three steps leave the node as a failed open does: no folders, the database closed and
  // the handle nulled, so nothing uses the closed handle.
  databaseNode_->DeleteChildren();
  scope_->Database()->CloseDatabase(databaseNode_->m_pDatabaseHandle);
  databaseNode_->m_pDatabaseHandle = nullptr;
  NODEINFO header = quillane_testing::Header(L"Missing Software Repository Location", NODETYPE_MISSING_REPOSITORY,
                                             databaseNode_);
  // This is the same error node that an open without a repository path leaves behind.
  CNode* error = scope_->CreateNode(databaseNode_, &header, true, true);
  MakeCurrent(error);
  AnswerQuestions(tolmira::ui::IDYES);  // a new MASTER location is confirmed

  // Password and verification match, so the dialog accepts the entry.
  DialogDriver master("editSWRep", [](QWidget& dialog) {
    SetField(dialog, "location", L"\\\\depot\\master");
    SetField(dialog, "user", L"DEPOT\\share");
    SetField(dialog, "password", L"pw");
    SetField(dialog, "verification", L"pw");
  });
  // Expanding the error node runs the repair. The last box text explains any failure.
  EXPECT_EQ(scope_->ExpandNode(error), 0) << (boxes_.empty() ? L"" : boxes_.back().text);
  EXPECT_FALSE(master.StayedOpen()) << (boxes_.empty() ? L"" : boxes_.back().text);
  // The typed location gets a trailing backslash when stored.
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SWREPPATH FROM SWREPS"), std::vector<std::wstring>{L"\\\\depot\\master\\"});
  // The password column holds the same stored value SetUp wrote, not the typed text.
  EXPECT_EQ(ColumnTexts(db(), L"SELECT SWREPPWD FROM SWREPS"), std::vector<std::wstring>{L"8F88"});
  // The error node is gone and the database opened again with its folders.
  EXPECT_NE(databaseNode_->m_pDatabaseHandle, nullptr);
  // No child may still be the error node. The next check keeps this loop from passing on an empty
  // list.
  for (const auto& child : databaseNode_->Children()) EXPECT_NE(child->m_nNodeType, NODETYPE_MISSING_REPOSITORY);
  EXPECT_FALSE(databaseNode_->Children().empty());
}

TOLMIRA_DB_TEST_SUITE(MasterRepositoryTest);

}  // namespace
