// The remote repository page on both engines: Alpha's subnet is served by
// the repository East and Bravo's by West, each a share of the test's root
// (West in a folder of its share). The MASTER holds Writer.tsp with its
// folder Writer; the page checks the copies in East and West, copies the
// package where it differs, and puts the old copy back when a copy fails.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <algorithm>
#include <deque>

#include "console/distribution/tests/distribution_fixture.h"
#include "testing/file_contents.h"

namespace distribution_testing {
namespace {

using tolmira::testing::ReadFileContent;
using tolmira::testing::WriteFileContent;

// This is the explanation the page shows when at least one repository's copy differs from the
// MASTER.
constexpr const wchar_t* kStaleText =
    L"One or more of the remote repositories needs to have its package updated.  Please hit the copy button to the "
    L"left to copy the package to the remote software repositories.";
// This is the explanation shown when every repository's copy matches and Next is allowed.
constexpr const wchar_t* kVerifiedText = L"The files have been verified.  Please press 'Next' to continue.";

// Alpha's subnet is served by East and Bravo's by West. East gets an exact copy of the package.
// West keeps a different Writer.tsp and writer.bin, so only West starts out stale.
class RemoteRepositoryPage : public DistributionWizardTest {
 protected:
  void SetUp() override {
    DistributionWizardTest::SetUp();
    if (HasFatalFailure()) return;
    WriteFileContent(share_ / "Writer" / "setup.cmd", "install");
    // A 200000-byte binary in a subfolder makes the copy cover a nested, non-trivial file as well
    // as the script.
    WriteFileContent(share_ / "Writer" / "bin" / "writer.bin", std::string(200000, 'w'));
    east_ = root_.path() / "shares" / "east";
    west_ = root_.path() / "shares" / "west" / "pkgs";
    AddRepository(L"East", L"\\\\localhost\\east\\", L"10.1.0.255", L"Alpha");
    AddRepository(L"West", L"\\\\localhost\\west\\pkgs", L"10.2.0.255", L"Bravo");
    CopyPackage(east_);
    CopyPackage(west_);
    WriteFileContent(west_ / "Writer.tsp", "old package");
    // setup.cmd is left identical in West. Only the script and the binary differ, and a restore
    // must bring both back.
    WriteFileContent(west_ / "Writer" / "bin" / "writer.bin", std::string(200000, 'o'));
  }

  void AddRepository(const std::wstring& name, const std::wstring& path, const std::wstring& subnet,
                     const std::wstring& client) {
    // A repository row is added, then its subnet, then a client on that subnet. The client's
    // subnet is what ties it to this repository.
    db().execute(L"INSERT INTO SWREPS (SWREPNAME, SWREPPATH, SWREPUSR, SWREPPWD) VALUES (?, ?, 'share', '8F88')",
                 {name, path});
    const auto id = db().query_int64(L"SELECT SWREPID FROM SWREPS WHERE SWREPNAME = ?", {name});
    ASSERT_TRUE(id.has_value());
    db().execute(L"INSERT INTO SUBNET (SUBNET, SWREPID) VALUES (?, ?)", {subnet, static_cast<std::int32_t>(*id)});
    db().execute(L"UPDATE CLIENTS SET SUBNET = ? WHERE CLNAME = ?", {subnet, client});
  }

  // This copies the MASTER's Writer.tsp and Writer folder into a repository, creating the
  // repository directory first.
  void CopyPackage(const std::filesystem::path& to) const {
    std::filesystem::create_directories(to);
    std::filesystem::copy_file(share_ / "Writer.tsp", to / "Writer.tsp");
    std::filesystem::copy(share_ / "Writer", to / "Writer", std::filesystem::copy_options::recursive);
  }
  // It is true only when the script, the binary and setup.cmd all equal the MASTER's.
  bool SameAsMaster(const std::filesystem::path& repository) const {
    return ReadFileContent(share_ / "Writer.tsp") == ReadFileContent(repository / "Writer.tsp") &&
           ReadFileContent(share_ / "Writer" / "bin" / "writer.bin") ==
               ReadFileContent(repository / "Writer" / "bin" / "writer.bin") &&
           ReadFileContent(share_ / "Writer" / "setup.cmd") ==
               ReadFileContent(repository / "Writer" / "setup.cmd");
  }

  QWidget* RepositoryPage() const { return Page("pageSWDistWiz4A"); }
  QString BoxTitle() const { return RepositoryPage()->findChild<QGroupBox*>("progressBox")->title(); }
  QString Explanation() const { return RepositoryPage()->findChild<QLabel*>("explanation")->text(); }
  QPushButton* CopyButton() const { return RepositoryPage()->findChild<QPushButton*>("copy"); }
  // Lets the verification the page posted to itself run to its end.
  void WaitForVerification() const {
    // The verification posted by this activation runs first: the box may
    // still show the end of an earlier one.
    QCoreApplication::processEvents();
    // The check counts as running until the box title shows one of the two end states: complete,
    // or incomplete after a stop or failure.
    const auto running = [this] {
      return BoxTitle() != "Verification Progress: Complete." && BoxTitle() != "Verification Process: Incomplete";
    };
    // Events are pumped for at most 20 seconds, so a verification that never ends cannot hang the
    // test.
    QElapsedTimer clock;
    clock.start();
    while (running() && clock.elapsed() < 20000) QCoreApplication::processEvents();
  }
  // These are the names of the repositories the sheet holds as stale after verifying.
  std::vector<std::wstring> StaleNames() const {
    std::vector<std::wstring> names;
    for (const SWREPINFO& repository : sheet_->m_staleRepositories) names.push_back(repository.SWREPNAME);
    return names;
  }

  std::filesystem::path east_;
  std::filesystem::path west_;
};

TEST_P(RemoteRepositoryPage, FindsTheStaleRepositoryCopiesThePackageAndTheCheckThenPasses) {
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    ASSERT_EQ(CurrentPage(), 368);
    // Next stays disabled while the verification runs, and again afterwards while a copy is still
    // needed.
    EXPECT_FALSE(Button(ui::ID_WIZNEXT)->isEnabled()) << "Back only while verifying";
    WaitForVerification();
    EXPECT_EQ(BoxTitle(), QString("Verification Progress: Complete."));
    EXPECT_EQ(StaleNames(), std::vector<std::wstring>{L"West"});
    EXPECT_EQ(Explanation().toStdWString(), kStaleText);
    EXPECT_TRUE(CopyButton()->isVisible());
    EXPECT_FALSE(Button(ui::ID_WIZNEXT)->isEnabled());

    // The copy runs inside the click, so the title already shows the result when click() returns.
    CopyButton()->click();
    EXPECT_EQ(BoxTitle(), QString("Syncronization Progress: Complete."));
    EXPECT_TRUE(Button(ui::ID_WIZNEXT)->isEnabled());
    EXPECT_TRUE(SameAsMaster(west_));
    // After a successful copy, neither the .old backup of the script nor the .old backup of the
    // folder is left behind.
    EXPECT_FALSE(std::filesystem::exists(west_ / "Writer.tsp.old"));
    EXPECT_FALSE(std::filesystem::exists(west_ / "Writer.old"));

    // A new visit checks again: every copy is now the MASTER's.
    Click(ui::ID_WIZBACK);
    // Back from the repository page returns to the client page (344). The clients are chosen again
    // before Next verifies once more.
    ASSERT_EQ(CurrentPage(), 344);
    Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 368);
    WaitForVerification();
    EXPECT_TRUE(StaleNames().empty());
    EXPECT_EQ(Explanation().toStdWString(), kVerifiedText);
    EXPECT_FALSE(CopyButton()->isVisible());
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 346);
  });
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_.front().text);
}

// The box that reports the failed copy is answered No.
TEST_P(RemoteRepositoryPage, ACopyBrokenHalfWayPutsTheOldPackageBack) {
  std::deque<int> answers{ui::IDNO};
  wizard_testing::AnswerMessageBoxes(boxes_, answers);
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    ASSERT_EQ(CurrentPage(), 368);
    WaitForVerification();
    ASSERT_EQ(StaleNames(), std::vector<std::wstring>{L"West"});
    // The package file and bin\writer.bin are copied first; setup.cmd can
    // then no longer be read.
    std::filesystem::remove(share_ / "Writer" / "setup.cmd");
    // A directory now sits where setup.cmd was. The copy reaches it after Writer.tsp and
    // writer.bin, so the failure comes part way through.
    std::filesystem::create_directory(share_ / "Writer" / "setup.cmd");
    CopyButton()->click();
    EXPECT_EQ(BoxTitle(), QString("Syncronization Progress: Incomplete"));
    EXPECT_EQ(Explanation().toStdWString(),
              L"Tolmira failed to copy the files. Please make sure the login username and password for remote "
              L"software repository is correct, and make sure there are no other connections to remote software "
              L"repository.");
    // Both Next and Back are disabled after the failed copy.
    EXPECT_FALSE(Button(ui::ID_WIZNEXT)->isEnabled());
    EXPECT_FALSE(Button(ui::ID_WIZBACK)->isEnabled());
  });
  // West holds its old script, binary and setup.cmd again, and no .old backups remain.
  EXPECT_EQ(ReadFileContent(west_ / "Writer.tsp"), "old package");
  EXPECT_EQ(ReadFileContent(west_ / "Writer" / "bin" / "writer.bin"), std::string(200000, 'o'));
  EXPECT_EQ(ReadFileContent(west_ / "Writer" / "setup.cmd"), "install");
  EXPECT_FALSE(std::filesystem::exists(west_ / "Writer.tsp.old"));
  EXPECT_FALSE(std::filesystem::exists(west_ / "Writer.old"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].text.starts_with(L"An error occured while syncronizing the package: "))
      << tolmira::text::narrow(boxes_[0].text);
  // The box names both ends of the copy, the MASTER share and West's path, each set in typographic
  // quotes.
  EXPECT_NE(boxes_[0].text.find(L"from the MASTER software repository on \u2018\\\\localhost\\rep\\\u2019 to the "
                                L"remote software repository located on \u2018\\\\localhost\\west\\pkgs\u2019"),
            std::wstring::npos)
      << tolmira::text::narrow(boxes_[0].text);
}

// Pressing Back while verifying leaves for the client page, and the check that was running ends
// incomplete with no stale list.
TEST_P(RemoteRepositoryPage, BackDuringTheVerificationStopsItAtTheClientPage) {
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    ASSERT_EQ(CurrentPage(), 368);
    Click(ui::ID_WIZBACK);
    EXPECT_EQ(CurrentPage(), 344);
    WaitForVerification();
    EXPECT_EQ(BoxTitle(), QString("Verification Process: Incomplete"));
    EXPECT_TRUE(StaleNames().empty());
  });
}

// Cancel pressed while a repository is being checked: the check stops,
// and Yes keeps the wizard open. The administrator chose to stay: the page
// works again, and its Copy checks what was left unchecked and copies what
// differs.
TEST_P(RemoteRepositoryPage, CancelDuringTheCheckAsksYesKeepsTheWizardOpenAndItsCopyWorks) {
  // The cancel question is answered Yes, so the wizard stays open.
  std::deque<int> answers{ui::IDYES};
  wizard_testing::AnswerMessageBoxes(boxes_, answers);
  bool stillOpen = false;
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    ASSERT_EQ(CurrentPage(), 368);
    // Delivered by the message pumping of the check the page posted first.
    QTimer::singleShot(0, sheet_, [this] { Click(ui::IDCANCEL_BUTTON); });
    WaitForVerification();
    EXPECT_EQ(BoxTitle(), QString("Verification Process: Incomplete"));
    EXPECT_TRUE(CopyButton()->isVisible());
    EXPECT_TRUE(Button(ui::ID_WIZNEXT)->isEnabled());
    // The sheet is checked while the wizard still runs, because that is when it would have closed
    // had the answer been No.
    stillOpen = sheet_->isVisible();

    // This copy first checks the repositories the cancelled run skipped, then copies whatever
    // differs, so both East and West end up equal to the MASTER.
    CopyButton()->click();
    EXPECT_EQ(BoxTitle(), QString("Syncronization Progress: Complete."));
    EXPECT_TRUE(Button(ui::ID_WIZBACK)->isEnabled());
    EXPECT_TRUE(Button(ui::ID_WIZNEXT)->isEnabled());
    EXPECT_TRUE(SameAsMaster(west_));
    EXPECT_TRUE(SameAsMaster(east_));
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 346);
  });
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"You have canceled the package syncronization process.  You may choose to continue scheduling the update "
            L"now and manually copy the software package from the MASTER software repository to the remote software "
            L"repository.  Note: you must copy the software package to the remote repository or the update will not "
            L"complete successfully.\r\n\r\nWould you like to continue without synchronizing the remote software "
            L"repository with the MASTER software repository? You will have to do this manually.\n");
}

// Writer is checked and found stale in West, the administrator goes back
// without copying and chooses Reader: the Copy sends Reader, and West's
// Writer stays as it was.
TEST_P(RemoteRepositoryPage, APackageChosenAgainIsCheckedAndCopiedAfresh) {
  // Reader lives in Office, but neither East nor West holds a copy of it, so both repositories are
  // stale for it.
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, SCRIPTFILE, ACTIVE) VALUES "
               L"('Reader', 'Office', 'Pages', 'Reader.tsp', 1)");
  WritePackage("Reader.tsp", "DF \"c:\\reader.txt\"");
  WriteFileContent(share_ / "Reader" / "reader.bin", std::string(5000, 'r'));
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    ASSERT_EQ(CurrentPage(), 368);
    WaitForVerification();
    ASSERT_EQ(StaleNames(), std::vector<std::wstring>{L"West"});
    // Back leads through the client page (344), the group page (342) and the package page (340),
    // in that order.
    for (const int page : {344, 342, 340}) {
      Click(ui::ID_WIZBACK);
      ASSERT_EQ(CurrentPage(), page);
    }
    Choose(List("pageSWDistWiz2"), L"Reader");
    // Two Nexts lead from the package page through the group page to the client page.
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 368);
    WaitForVerification();
    std::vector<std::wstring> stale = StaleNames();
    std::sort(stale.begin(), stale.end());
    // Sorting makes the comparison independent of the order the sheet lists them in.
    EXPECT_EQ(stale, (std::vector<std::wstring>{L"East", L"West"}));
    CopyButton()->click();
    EXPECT_EQ(BoxTitle(), QString("Syncronization Progress: Complete."));
  });
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_.front().text);
  for (const auto& repository : {east_, west_}) {
    EXPECT_EQ(ReadFileContent(repository / "Reader.tsp"), ReadFileContent(share_ / "Reader.tsp"));
    EXPECT_EQ(ReadFileContent(repository / "Reader" / "reader.bin"), std::string(5000, 'r'));
  }
  // West's stale Writer was never copied, so it keeps its old content.
  EXPECT_EQ(ReadFileContent(west_ / "Writer.tsp"), "old package");
}

TEST_P(RemoteRepositoryPage, AnUnreachableRepositoryAsksWhetherToGoOnByHand) {
  // West's whole share is removed, so its package state cannot be determined and a question is
  // asked instead.
  std::filesystem::remove_all(root_.path() / "shares" / "west");
  std::deque<int> answers{ui::IDYES};
  wizard_testing::AnswerMessageBoxes(boxes_, answers);
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    WaitForVerification();
    EXPECT_EQ(BoxTitle(), QString("Verification Process: Incomplete"));
    // With the answer Yes, Next becomes enabled without any copy, and the wizard moves on to the
    // when page (346).
    EXPECT_TRUE(Button(ui::ID_WIZNEXT)->isEnabled()) << "Yes goes on without the copy";
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 346);
  });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].text.starts_with(
      L"Tolmira could not determine the state of the software package 'Writer.tsp' within the software repository "
      L"'\\\\localhost\\west\\pkgs'.  Please make sure the user 'share' has been added to the share permissions for "
      L"software repository '\\\\localhost\\west\\pkgs'.  Also check that there are no other connections to "
      L"'\\\\localhost\\west'."))
      << tolmira::text::narrow(boxes_[0].text);
}

TOLMIRA_DB_TEST_SUITE(RemoteRepositoryPage);

}  // namespace
}  // namespace distribution_testing
