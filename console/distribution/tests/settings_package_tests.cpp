// The temporary package that gives each client its own settings back, on
// both engines: the scripts on the MASTER share, the retrieval queued for
// the service, the wait for the settings files and Cancel during that wait.
// The RDP page is reached back from the when page once the image is known
// to carry RDP settings.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "console/distribution/tests/distribution_fixture.h"
#include "console/util/files/FileVersionText.h"
#include "console/util/system/RegistrySettings.h"

namespace distribution_testing {
namespace {

namespace fs = std::filesystem;

// Drives the distribution wizard through preserving each client's RDP settings and checks what
// Create leaves behind: PENDING rows, hidden temporary packages in SWPKGS, scripts and folders on
// the share, RTPEND retrievals and LOG entries. ChoosePreservedRDPSettings walks the pages up to
// the summary; WhileCreating starts a QTimer owned by the sheet whose ticks run on the event loop
// while Create waits, so a test can act for the service there, writing settings files or reply
// files, or cancel. The timer stops itself once Progress reaches 100. Read and Queued only inspect
// results after the wizard has run.
class SettingsPackage : public DistributionWizardTest {
 protected:
  // Up to the summary page with the RDP settings of each client preserved.
  void ChoosePreservedRDPSettings() {
    // The flag is set only once the when page has been reached, so the way forward skipped the RDP
    // page; Back then lands on it (349).
    ChooseUpToTheWhenPage(L"Writer", L"North");
    sheet_->m_bImageHasRDPSettings = true;
    Click(ui::ID_WIZBACK);
    ASSERT_EQ(CurrentPage(), 349);
    // Choosing preserveClient is what makes Create build the temporary packages and queue the
    // retrievals; Next returns to the when page (346), and the next Next reaches the summary
    // (351).
    Page("pageSWDistWiz6")->findChild<QRadioButton*>("preserveClient")->setChecked(true);
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 346);
    Click(ui::ID_WIZNEXT);
    ASSERT_EQ(CurrentPage(), 351);
  }

  // Every `interval` while the wizard runs, until Create has ended.
  void WhileCreating(std::chrono::milliseconds interval, const std::function<void()>& act) {
    // The timer is a child of sheet_, so it goes away with the sheet, and it can only fire while
    // something spins the event loop. Stopping at Progress 100 keeps act from running after Create
    // has ended.
    auto* timer = new QTimer(sheet_);
    QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
      if (Progress() == 100) return timer->stop();
      act();
    });
    timer->start(interval);
  }

  // The service's part: the settings file of each retrieval arrives.
  void SettingsArrive() const {
    // Folders 0, 1 and 2 are the package folders of the three clients on the share. A file is
    // written only where its folder already exists, so ticks that come before Create has made a
    // folder do nothing, and later ticks rewrite the same file.
    for (const char* number : {"0", "1", "2"}) {
      if (fs::is_directory(share_ / number)) std::ofstream(share_ / number / "TSClient.reg") << "REGEDIT4";
    }
  }

  // Binary mode keeps the \r\n line ends, so the expected texts below must carry them exactly.
  std::string Read(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // ACTION of an RTPEND row holds the path of a retrieval script; ordering by RTPENDID gives the
  // order the retrievals were queued.
  std::vector<std::wstring> Queued() { return scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM RTPEND ORDER BY RTPENDID"); }
};

TEST_P(SettingsPackage, EachClientGetsItsOwnSettingsBackAfterThePackage) {
  RunWizard([&] {
    ChoosePreservedRDPSettings();
    EXPECT_EQ(Page("pageSWDistWiz9")->findChild<QLabel*>("note")->text(),
              QString("Note: the Tolmira Service must be running to retrieve client settings.  Otherwise this wizard "
                      "will time out in 60 seconds."));
    // Every 200 ms tick writes whatever settings files have folders by then, standing in for the
    // service.
    WhileCreating(std::chrono::milliseconds(200), [this] { SettingsArrive(); });
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(Progress(), 100);
    Click(ui::ID_WIZFINISH);
  });
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_[0].text);
  std::vector<PendingRow> expected;
  const std::wstring user = scope_->ConsoleUserName();
  // Each client keeps the Writer update first and then its own temporary package, named by its
  // number in client order: Alpha 0, Bravo 1, Charlie 2.
  for (const auto& [mac, number] : {std::pair{L"0A0000000001", L"0"}, {L"0A0000000002", L"1"}, {L"0A0000000003", L"2"}}) {
    expected.push_back({mac, L"Writer", L"DEMAND", L"PENDING", user, 1});
    expected.push_back({mac, number, L"DEMAND", L"PENDING", user, 2});
  }
  EXPECT_EQ(Pending(), expected);
  // One hidden package per client, named by its number, with the script number.scr and the fixed
  // description.
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT SWPKGNAM || ' ' || CLMACADD || ' ' || SCRIPTFILE || ' ' || "
                                             L"SWPKGDSC FROM SWPKGS WHERE SWPKGCAT = 'Hidden' ORDER BY SWPKGNAM"),
            (std::vector<std::wstring>{
                L"0 0A0000000001 0.scr Temporary package for redistribution of client settings",
                L"1 0A0000000002 1.scr Temporary package for redistribution of client settings",
                L"2 0A0000000003 2.scr Temporary package for redistribution of client settings"}));

  // RV is the console's own file version text, so the expected header is built from the same call.
  std::wstring version;
  ASSERT_TRUE(quillane::GetFileVersionText(version));
  const std::string header = "[Version]\r\nNumber=0\r\nDescription=Temporary\r\nCategory=Temporary\r\nRV=" +
                             tolmira::text::narrow(version) + "\r\n\r\n";
  const std::string key = "\"HKEY_CURRENT_USER\\Software\\Microsoft\\Terminal Server Client\"";
  const std::string local = "\"\\\\localhost\\rep\\0\\TSClient.reg\"";
  // 0.scr is Alpha's package script: the start lines for an XP client with CU, the RDP restore
  // lines pointing at folder 0, then EL* and RB.
  EXPECT_EQ(Read(share_ / "0.scr"),
            header + "[Script]\r\nCO XP\r\nCU \"Narrowix\"\r\nQU\r\nLU*\r\n; RDP Settings\r\n"
                     "; Wipe out all current Terminal Server settings on the client\r\n"
                     "; This command will time-out for Tolmira services prior to version 3.95\r\n"
                     "DB* " + key + " \"Default_User.000\"\r\n"
                     "; The next command will time-out for Tolmira services prior to version 3.95\r\n"
                     "MR " + local + " \"Default_User.000\"\r\nEL*\r\nRB\r\n");
  // One retrieval script per client, queued for it.
  const std::vector<std::wstring> queued = Queued();
  // One retrieval per client is queued, in client order.
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT CLMACADD FROM RTPEND ORDER BY RTPENDID"),
            (std::vector<std::wstring>{L"0A0000000001", L"0A0000000002", L"0A0000000003"}));
  const std::wstring first = queued[0];
  ASSERT_TRUE(first.starts_with(L"\\\\localhost\\rep\\") && first.ends_with(L".scr")) << tolmira::text::narrow(first);
  // The retrieval script has only CU and the RDP GR line, without the CO, QU and LU* lines of the
  // package script.
  EXPECT_EQ(Read(share_ / tolmira::text::narrow(first.substr(16))),
            header + "[Script]\r\nCU \"Narrowix\"\r\n; RDP Settings\r\nGR " + key + " " + local +
                " \"Default_User.000\"\r\n");
}

// The service's reply file for Alpha's retrieval: Alpha fails with a
// warning and an audit entry; the others go on.
TEST_P(SettingsPackage, AReplyFileFailsItsClientOnly) {
  RunWizard([&] {
    ChoosePreservedRDPSettings();
    WhileCreating(std::chrono::milliseconds(200), [this] {
      // Once the warning box has been answered, the tick acts for the service for the other
      // clients; until then it answers Alpha's retrieval with an error reply file.
      if (!boxes_.empty()) return SettingsArrive();
      const auto alpha = scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM RTPEND WHERE CLMACADD = '0A0000000001'");
      if (alpha.empty()) return;
      // The queued path minus its 16-character share prefix is the script name; dropping its last
      // four characters (".scr") gives the name of the .err reply.
      const std::string script = tolmira::text::narrow(alpha[0].substr(16));
      std::ofstream(share_ / (script.substr(0, script.size() - 4) + ".err")) << "[SCRIPT_ERROR]\r\nERROR=No profile\r\n";
    });
    Click(ui::ID_WIZNEXT);
  });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"An error occurred while attempting to preserve settings from client Alpha: [SCRIPT_ERROR]ERROR=No profile.");
  // The LOG row carries ERRCODE 9999 and the reply text with its \r\n removed:
  // "[SCRIPT_ERROR]\r\nERROR=No profile\r\n" becomes "[SCRIPT_ERROR]ERROR=No profile".
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT CLMACADD || ' ' || SWPKGNAM || ' ' || ERRCODE || ' ' || ERRDESC "
                                             L"FROM LOG WHERE ACTION = 'Preserve Client Settings'"),
            std::vector<std::wstring>{L"0A0000000001 Writer 9999 [SCRIPT_ERROR]ERROR=No profile"});
  std::vector<std::wstring> clients;
  // Alpha's two rows are gone, and the temporary packages are numbered among the clients that
  // remain: Bravo gets 0 and Charlie gets 1.
  for (const PendingRow& row : Pending()) clients.push_back(row.mac + L" " + row.package);
  EXPECT_EQ(clients, (std::vector<std::wstring>{L"0A0000000002 Writer", L"0A0000000002 0", L"0A0000000003 Writer",
                                                L"0A0000000003 1"}));
  // The reply file is removed from the share once it has been read.
  for (const auto& entry : fs::directory_iterator(share_)) EXPECT_NE(entry.path().extension(), ".err");
}

// No settings within the time-out (SWPkgTimeout 10 gives 30 seconds), and
// the administrator will not wait longer: the retrieval the service has not
// taken is withdrawn with its script, and the failure is logged.
TEST_P(SettingsPackage, ATimedOutRetrievalIsWithdrawn) {
  ASSERT_TRUE(quillane::RegSetDword(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey,
                                    quillane::kSWPkgTimeout, 10));
  std::vector<QString> statuses;
  RunWizard([&] {
    // Only Bravo is chosen, so the page sequence differs from ChoosePreservedRDPSettings and is
    // walked here by hand.
    ChooseUpToTheClientPage(L"Office", L"Writer", L"North");
    Choose(List("pageSWDistWiz4"), L"Bravo");
    Click(ui::ID_WIZNEXT);
    sheet_->m_bImageHasRDPSettings = true;
    Click(ui::ID_WIZBACK);
    Page("pageSWDistWiz6")->findChild<QRadioButton*>("preserveClient")->setChecked(true);
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    // Nothing writes a settings file, so the wait runs to its limit; ticks of one second sample
    // the status text on the way.
    WhileCreating(std::chrono::milliseconds(1000), [&] { statuses.push_back(Status()); });
    Click(ui::ID_WIZNEXT);
  });
  // The status counts seconds against the 30-second limit; a sample at 6 of 30 shows the limit
  // derived from SWPkgTimeout 10.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), QString("Timeout value has reached 6 of 30 seconds")),
            statuses.end());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"Tolmira has not yet retrived the settings files from client 'Bravo'.  This can occur when the Tolmira "
            L"Service is attempting to wake the client, which can take as long as 5 minutes.  Would you like to  "
            L"wait longer for the settings?");
  EXPECT_EQ(boxes_[0].type, ui::MB_YESNO | ui::MB_ICONQUESTION);
  // After the withdrawal nothing is pending, RTPEND is empty, and only Writer.tsp is left on the
  // share.
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(Queued().empty());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(share_)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Writer.tsp"}) << "both scripts and the package folder are gone";
  // The time-out is logged under 'Preserving Client Settings' with ERRCODE 3, a different action
  // text from the reply-file failure.
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT CLMACADD || ' ' || SWPKGNAM || ' ' || ERRCODE FROM LOG "
                                             L"WHERE ACTION = 'Preserving Client Settings'"),
            std::vector<std::wstring>{L"0A0000000002 Writer 3"});
}

// Cancel ends the wait of the client it comes in; each client then fails
// and loses what it got: no pending update, no temporary package. The
// queued retrievals stay for the service, which deletes their scripts.
TEST_P(SettingsPackage, CancelDuringCreateLeavesNoHalfSet) {
  RunWizard([&] {
    ChoosePreservedRDPSettings();
    // Each 300 ms tick rejects the sheet while Create waits; the Progress check stops the ticks
    // once Create ends.
    WhileCreating(std::chrono::milliseconds(300), [this] { sheet_->reject(); });
    Click(ui::ID_WIZNEXT);
    EXPECT_EQ(Progress(), 100);
    EXPECT_FALSE(sheet_->isVisible()) << "the wizard closed once Create ended";
  });
  EXPECT_TRUE(boxes_.empty()) << tolmira::text::narrow(boxes_[0].text);
  EXPECT_TRUE(Pending().empty());
  // Cancel leaves no hidden package, and neither Alpha's script 0.scr nor its folder 0.
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT SWPKGNAM FROM SWPKGS WHERE SWPKGCAT = 'Hidden'").size(), 0u);
  EXPECT_FALSE(fs::exists(share_ / "0.scr"));
  EXPECT_FALSE(fs::exists(share_ / "0"));
  // The three retrievals stay queued in RTPEND.
  EXPECT_EQ(Queued().size(), 3u);
  EXPECT_TRUE(scope_testing::ColumnTexts(db(), L"SELECT ACTION FROM LOG WHERE ACTION LIKE 'Preserv%'").empty())
      << "a cancelled retrieval is not an error";
}

// A package dropped on a group: category, package and group are known; the
// client page comes first and offers Next only. A package whose script
// cannot be read opens no wizard.
TEST_P(SettingsPackage, DropModeStartsAtTheClientPage) {
  // The scope tree is expanded by hand so that the Office category, its single package Writer and
  // the group North can be passed to the drop command.
  CNode* software = databaseNode_->FindNode(NODETYPE_SOFTWARE_MANAGER, 0);
  scope_->ExpandNode(software);
  CNode* office = nullptr;
  for (const auto& category : software->Children()) {
    if (std::wstring(category->m_szName) == L"Office") office = category.get();
  }
  ASSERT_NE(office, nullptr);
  scope_->ExpandNode(office);
  CNode* manager = databaseNode_->FindNode(NODETYPE_CLIENT_MANAGER, 0);
  scope_->ExpandNode(manager);
  ASSERT_EQ(office->Children().size(), 1u);
  CNode* writer = office->Children()[0].get();

  // The first group under the Client Manager is North.
  CNode* north = manager->Children()[0].get();
  bool shown = false;
  // The callback runs when the next wizard is shown modally, so it must be registered before
  // RunDistributionWizardFor.
  wizard_testing::DriveNextWizard([&](ui::PropertySheet& sheet) {
    shown = true;
    sheet_ = dynamic_cast<CSheetSWDistWiz*>(&sheet);
    ASSERT_NE(sheet_, nullptr);
    EXPECT_EQ(sheet_->m_nStartMode, quillane::distribution::kDropMode);
    EXPECT_EQ(sheet_->m_pCategoryNode, office);
    // Drop mode opens on the client page (344) with North's three clients listed.
    EXPECT_EQ(CurrentPage(), 344);
    EXPECT_EQ(List("pageSWDistWiz4")->topLevelItemCount(), 3);
    EXPECT_FALSE(Button(ui::ID_WIZBACK)->isEnabled());
    EXPECT_TRUE(Button(ui::ID_WIZNEXT)->isEnabled());
    Page("pageSWDistWiz4")->findChild<QPushButton*>("selectAll")->click();
    // Next leads to the when page, then the summary, then runs Create.
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZNEXT);
    Click(ui::ID_WIZFINISH);
  });
  scope_->RunDistributionWizardFor(writer, north);
  EXPECT_TRUE(shown);
  EXPECT_EQ(Pending(), NorthRows(L"DEMAND"));

  // Without Writer.tsp the sheet cannot read the package script, so it builds no pages and DoModal
  // returns -1.
  fs::remove(share_ / "Writer.tsp");
  quillane::distribution::CSheetSWDistWiz unreadable(scope_, quillane::distribution::kDropMode, writer);
  EXPECT_EQ(unreadable.PageCount(), 0);
  EXPECT_EQ(unreadable.DoModal(), -1);
  ASSERT_EQ(boxes_.size(), 2u) << "first why, then what it means for the wizard";
  EXPECT_TRUE(boxes_[0].text.starts_with(L"Could not open the file \\\\localhost\\rep\\Writer.tsp: ")) << boxes_[0].text;
  EXPECT_EQ(boxes_[1].text, L"The software package script '\\\\localhost\\rep\\Writer.tsp' could not be processed.");
}

TOLMIRA_DB_TEST_SUITE(SettingsPackage);

}  // namespace
}  // namespace distribution_testing
