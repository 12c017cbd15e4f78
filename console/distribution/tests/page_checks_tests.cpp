// What the pages refuse, on both engines: the right to distribute, an
// empty category and an inactive package, a client page without a
// selection, clients whose operating system or platform does not take the
// package; and the summary's time-out note.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "console/distribution/tests/distribution_fixture.h"
#include "console/util/system/RegistrySettings.h"

namespace distribution_testing {
namespace {

using tolmira::registry::HKEY_LOCAL_MACHINE;
using PageChecks = DistributionWizardTest;

// With both rights cleared, the New Update command returns S_FALSE and shows exactly one box.
// Restoring only DISTRSW below is then enough for the wizard to open, while ADMIN stays 0.
TEST_P(PageChecks, OnlyAnAdministratorOrADistributorOpensTheWizard) {
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, DISTRSW = 0");
  std::vector<scope_testing::DialogShown> shown;
  scope_testing::AnswerNextDialog("ok", shown);
  // The dialog is answered "ok" through AnswerNextDialog, so the refusal can be checked without
  // anyone clicking it.
  EXPECT_EQ(driver_->scope_command(kMenuNewUpdate, Item(updates_)), S_FALSE);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
  EXPECT_EQ(shown[0].text, L"You do not have permission to distribute software packages.  Please contact your "
                           L"administrator to obtain permission.");

  db().execute(L"UPDATE PERMISS SET DISTRSW = 1");
  bool opened = false;
  RunWizard([&] { opened = true; });
  EXPECT_TRUE(opened);
}

// Games has no packages, so its package page is empty and only Back leads anywhere. OldWriter is
// added to Office beside the Writer package the fixture already holds, which is why Office lists
// two.
TEST_P(PageChecks, AnEmptyCategoryOffersBackAndAnInactivePackageIsRefused) {
  db().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES ('Games', 'None yet', 0, 1)");
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, SCRIPTFILE, ACTIVE) VALUES "
               L"('OldWriter', 'Office', 'Retired', 'OldWriter.tsp', 0)");
  RunWizard([&] {
    Choose(List("pageSWDistWiz1"), L"Games");
    Click(ui::ID_WIZNEXT);
    // An empty list disables Next but keeps Back, so the category can be changed.
    EXPECT_EQ(List("pageSWDistWiz2")->topLevelItemCount(), 0);
    EXPECT_TRUE(Button(ui::ID_WIZBACK)->isEnabled());
    EXPECT_FALSE(Button(ui::ID_WIZNEXT)->isEnabled());
    Click(ui::ID_WIZBACK);
    Choose(List("pageSWDistWiz1"), L"Office");
    Click(ui::ID_WIZNEXT);
    QTreeWidget* packages = List("pageSWDistWiz2");
    ASSERT_EQ(packages->topLevelItemCount(), 2);
    Choose(packages, L"OldWriter");
    // Column 2 is the status column, and it reads "Inactive" for a package whose ACTIVE is 0.
    EXPECT_EQ(packages->currentItem()->text(2), QString("Inactive"));
    Click(ui::ID_WIZNEXT);
    // Next is refused: the wizard stays on the package page (340) and shows the information box
    // checked below.
    EXPECT_EQ(CurrentPage(), 340);
  });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Inactive software packages cannot be distributed.");
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Information");
}

TEST_P(PageChecks, AnUnreadablePackageScriptIsNamedAndTheGroupPageStays) {
  // Writer's script is removed from the MASTER share, so reading it fails after the group is
  // chosen.
  std::filesystem::remove(share_ / "Writer.tsp");
  RunWizard([&] {
    ChooseUpToTheClientPage(L"Office", L"Writer", L"North");
    // The wizard stays on the group page (342), and Next remains enabled so the step can be
    // retried.
    EXPECT_EQ(CurrentPage(), 342);
    EXPECT_TRUE(Button(ui::ID_WIZNEXT)->isEnabled());
  });
  ASSERT_EQ(boxes_.size(), 1u);
  // The box names the script by its share path and adds the system's error text, ending in CRLF.
  EXPECT_EQ(boxes_[0].text, L"Could not open the file \\\\localhost\\rep\\Writer.tsp: The system cannot find the file "
                            L"specified.\r\n");
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Error");
}

// Writer is for the platform Kiosk: images beginning AB but not ABC.
// Bravo's image is ABC1; Charlie runs NW, which takes no RDP settings.
TEST_P(PageChecks, ClientsThatCannotTakeThePackageAreLeftOutOneBoxEach) {
  // The Writer script targets PlatformType=Kiosk. PlatformProfiles.ini is read from the base
  // directory that the registry names below.
  WritePackage("Writer.tsp", "DF \"c:\\writer.txt\"", "PlatformType=Kiosk");
  const std::filesystem::path base = root_.path() / "drives" / "c" / "Tolmira";
  std::filesystem::create_directories(base);
  std::ofstream(base / "PlatformProfiles.ini") << "[Kiosk]\r\nPrefix1=AB\r\nExcept1=ABC\r\n";
  // The timeout is written first because that write creates the product key. The base directory
  // can only be set once the key exists.
  ASSERT_TRUE(quillane::RegSetDword(HKEY_LOCAL_MACHINE, quillane::kProductKey, quillane::kSWPkgTimeout, 60));
  ASSERT_TRUE(quillane::RegSetString(HKEY_LOCAL_MACHINE, quillane::kProductKey, quillane::kBaseDir, L"C:\\Tolmira"));
  // The image ABC1 begins with the exception ABC, so Bravo fails the Kiosk profile even though it
  // also begins with AB.
  db().execute(L"UPDATE CLIENTS SET IMAGE = 'ABC1' WHERE CLNAME = 'Bravo'");
  // NW only matters for the RDP Settings package later on. Writer, in Office, still goes to
  // Charlie.
  db().execute(L"UPDATE CLIENTS SET OS = 'NW' WHERE CLNAME = 'Charlie'");
  db().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SWPKGDSC, SCRIPTFILE, ACTIVE) VALUES "
               L"('RDPLab', 'RDP Settings', 'Lab servers', 'RDPLab.tsp', 1)");
  WritePackage("RDPLab.tsp", "DF \"c:\\rdp.txt\"");

  std::vector<std::wstring> chosen;
  RunWizard([&] {
    ChooseUpToTheWhenPage(L"Writer", L"North");
    ASSERT_EQ(CurrentPage(), 346);
    // The sheet's m_clients holds the clients left after filtering. Only Bravo is dropped, and
    // that costs one box.
    for (const CLIENTINFO& client : sheet_->m_clients) chosen.push_back(client.CLNAME);

    Click(ui::ID_WIZBACK);
    // With no client selected, Next stays on the client page (344) and asks for a selection. That
    // request is the second box.
    List("pageSWDistWiz4")->clearSelection();
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 344) << "no client chosen";
  });
  EXPECT_EQ(chosen, (std::vector<std::wstring>{L"Alpha", L"Charlie"}));
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, L"The target platform 'Kiosk' for package 'Writer'  does not match the client platform "
                            L"type for client 'Bravo'.  The package will not be scheduled for distribution to this "
                            L"client.");
  EXPECT_EQ(boxes_[1].text, L"Please select a client before continuing.");

  boxes_.clear();
  RunWizard([&] {
    ChooseUpToTheClientPage(L"RDP Settings", L"RDPLab", L"North");
    ASSERT_EQ(CurrentPage(), 344);
    // Charlie is the only client chosen, and his OS refuses the RDP Settings type. Every chosen
    // client is dropped, so the page does not advance.
    Choose(List("pageSWDistWiz4"), L"Charlie");
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(CurrentPage(), 344) << "every chosen client was left out";
  });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"Client \"Charlie\"'s operating system \"NW\" does not support software packages of type \"RDP Settings\"");
}

// Each case stores a timeout, or leaves it unset, and reads the number the note shows. Unset shows
// 60, a stored 10 shows 30, and a stored 45 shows 45.
TEST_P(PageChecks, TheTimeOutNoteNamesTheWaitForSettings) {
  const struct Case {
    std::optional<DWORD> stored;
    int seconds;
  } cases[] = {{std::nullopt, 60}, {10, 30}, {45, 45}};
  for (const Case& c : cases) {
    if (c.stored) {
      ASSERT_TRUE(quillane::RegSetDword(HKEY_LOCAL_MACHINE, quillane::kProductKey, quillane::kSWPkgTimeout, *c.stored));
    }
    QString note;
    RunWizard([&] {
      ChooseUpToTheWhenPage(L"Writer", L"North");
      // The flag is forced on so that the summary shows the time-out note. preserveClient is then
      // checked on page 6, and Next twice reaches page 9.
      sheet_->m_bImageHasRDPSettings = true;
      Click(ui::ID_WIZBACK);
      Page("pageSWDistWiz6")->findChild<QRadioButton*>("preserveClient")->setChecked(true);
      Click(ui::ID_WIZNEXT);
      Click(ui::ID_WIZNEXT);
      note = Page("pageSWDistWiz9")->findChild<QLabel*>("note")->text();
    });
    EXPECT_EQ(note.toStdWString(),
              L"Note: the Tolmira Service must be running to retrieve client settings.  Otherwise this wizard will "
              L"time out in " + std::to_wstring(c.seconds) + L" seconds.");
  }
  // Create is never pressed in any run, so no PENDING row exists.
  EXPECT_TRUE(Pending().empty()) << "nothing is created before Create";
}

TOLMIRA_DB_TEST_SUITE(PageChecks);

}  // namespace
}  // namespace distribution_testing
