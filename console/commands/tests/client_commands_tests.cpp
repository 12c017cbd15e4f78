// The client commands on both engines, through the real database server:
// what each queues in RTPEND, the temporary scripts they leave on the
// MASTER share, their refusals, and the list saved as a report.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "console/commands/tests/client_commands_fixture.h"
#include "console/dialogs/DlgQuickGuiNetSettings.h"
#include "console/result/ClientCommandIds.h"
#include "console/util/files/FileVersionText.h"
#include "platform/registry/registry.h"

namespace {

namespace fs = std::filesystem;
using result_testing::ClientCommandsTest;
using result_testing::kAlphaMac;
using result_testing::kBravoMac;

// Reads in binary mode so "\r\n" stays as written. A file that cannot be opened gives an empty
// string.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Narrows by copying each wchar_t into a char, which keeps the text unchanged only for characters
// below 128.
std::string SnapinVersion() {
  std::wstring version;
  quillane::GetFileVersionText(version);
  return std::string(version.begin(), version.end());
}

// Once the next modal widget of type T is up, lets `act` work on it.
template <typename T>
void WhenShown(std::function<void(T&)> act) {
  // A zero-delay shot runs on the next turn of the event loop, which is inside the modal exec of
  // the command under test. If no modal widget of type T is active yet, it re-arms itself and
  // keeps polling, so it must be set up before the call that opens the dialog.
  QTimer::singleShot(0, [act] {
    auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
    if (widget == nullptr) return WhenShown<T>(act);
    act(*widget);
  });
}

// A confirmation answered No: the question shows once, the command returns S_FALSE and RTPEND
// stays empty.
TEST_P(ClientCommandsTest, ARebootAnsweredNoQueuesNothing) {
  AnswerBoxes(tolmira::ui::IDNO);
  EXPECT_EQ(Pane().RebootClient(alpha_), S_FALSE);
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Are you sure you want to reboot the client 'Alpha'?"});
  EXPECT_TRUE(Queued().empty());
}

// Both confirmations are answered Yes. The rows come back ordered by RTPENDID, so the reboot must
// be queued before the wake-up.
TEST_P(ClientCommandsTest, EachCommandQueuesItsActionForTheClient) {
  AnswerBoxes(tolmira::ui::IDYES);
  // The wake-up note is not to be shown again.
  tolmira::registry::Key warnings;
  warnings.create(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Warnings");
  // With this value at 0, Texts holds only the two questions and no third box.
  warnings.set_dword(L"WOL 2 Min Delay", 0);
  EXPECT_EQ(Pane().RunClientCommand(kClientReboot, alpha_), S_OK);
  EXPECT_EQ(Pane().RunClientCommand(kClientWake, bravo_), S_OK);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Are you sure you want to reboot the client 'Alpha'?",
                                                L"Are you sure you want to wake client 'Bravo'?"}));
  EXPECT_EQ(Queued(), (std::vector<std::wstring>{std::wstring(kAlphaMac) + L" Reboot",
                                                 std::wstring(kBravoMac) + L" WakeOnLAN"}));
}

// Two shutdowns in a row must each write a script file of their own. Each file is the fixed header
// with the snap-in version and a single SD line, with no trailing newline. Each queued row's
// action is that script's path on the MASTER share.
TEST_P(ClientCommandsTest, AShutdownIsATemporaryScriptQueuedByItsPath) {
  AnswerBoxes(tolmira::ui::IDYES);
  ASSERT_EQ(Pane().ShutdownClient(alpha_), S_OK);
  ASSERT_EQ(Pane().ShutdownClient(alpha_), S_OK);  // in the same second: a name of its own
  const std::vector<fs::path> scripts = Scripts();
  ASSERT_EQ(scripts.size(), 2u);
  for (const fs::path& script : scripts) {
    EXPECT_EQ(FileBytes(script), "[Version]\r\nNumber=Temporary\r\nDescription=Temporary\r\nCategory=Temporary\r\nRV=" +
                                     SnapinVersion() + "\r\n\r\n[Script]\r\nSD");
  }
  const std::vector<std::wstring> queued = Queued();
  ASSERT_EQ(queued.size(), 2u);
  for (const std::wstring& row : queued) {
    // A row reads "MAC action", so the path starts after the MAC and one blank.
    EXPECT_TRUE(row.starts_with(std::wstring(kAlphaMac) + L" \\\\localhost\\rep\\")) << std::string(row.begin(), row.end());
    EXPECT_TRUE(row.ends_with(L".scr"));
  }
  EXPECT_NE(queued[0], queued[1]);
}

// The MASTER path now points at a share that cannot be reached. The three texts are the
// confirmation, the failed connection naming the share without its trailing backslash and the
// fixture's user DOM\admin, and then the build failure.
TEST_P(ClientCommandsTest, AMasterShareThatCannotBeReachedQueuesNothing) {
  databaseNode_->m_pConnectInfo->szMasterRepPath[0] = L'\0';
  tolmira::text::copy_bounded(databaseNode_->m_pConnectInfo->szMasterRepPath, L"\\\\depot\\gone\\");
  AnswerBoxes(tolmira::ui::IDYES);
  EXPECT_EQ(Pane().ShutdownClient(alpha_), S_FALSE);
  const std::vector<std::wstring> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(texts[1].starts_with(L"Tolmira could not connect to \\\\depot\\gone as user \"DOM\\admin\".  "))
      << std::string(texts[1].begin(), texts[1].end());
  EXPECT_EQ(texts[2], L"Tolmira could not build the temporary script file required to change the client's information.");
  EXPECT_TRUE(Queued().empty());
}

// The mount needs a process allowed to mount file systems; elsewhere the assertion fails at once.
TEST_P(ClientCommandsTest, AScriptThatCannotBeWrittenQueuesNothing) {
  // The MASTER folder on a file system mounted read-only.
  ASSERT_EQ(mount("tmpfs", MasterFolder().c_str(), "tmpfs", MS_RDONLY, "size=64k"), 0) << strerror(errno);
  AnswerBoxes(tolmira::ui::IDYES);
  const HRESULT hr = Pane().ShutdownClient(alpha_);
  // The listing is taken while the read-only file system is still mounted, since unmounting
  // discards it and uncovers the empty folder below.
  EXPECT_TRUE(Scripts().empty());
  // Unmounting comes before the first ASSERT that could end the test early, so a failure does not
  // leave the mount in place.
  umount(MasterFolder().c_str());
  EXPECT_EQ(hr, S_FALSE);
  const std::vector<std::wstring> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(texts[1].starts_with(L"Could not create the file \"\\\\localhost\\rep\\")) << std::string(texts[1].begin(), texts[1].end());
  EXPECT_NE(texts[1].find(L".scr\" due to error: "), std::wstring::npos);
  EXPECT_EQ(texts[2], L"Tolmira could not build the temporary script file required to change the client's information.");
  EXPECT_TRUE(Queued().empty());
}

TEST_P(ClientCommandsTest, ANetworkSettingsChangeIsQueuedAsAnSNScript) {
  db().execute(L"UPDATE CLIENTS SET GATEWAY = '10.0.0.1' WHERE CLMACADD = ?", {std::wstring(kAlphaMac)});
  alpha_->m_pClientInfo->GATEWAY = L"10.0.0.1";
  WhenShown<QDialog>([](QDialog& dialog) {
    // The network controls are found by their numeric ids used as object names; the OK button is
    // found by the name "ok".
    dialog.findChild<QLineEdit*>(QString::number(quillane::IDC_NET_GATEWAY))->setText("10.0.0.254");
    dialog.findChild<QAbstractButton*>(QString::number(quillane::IDC_NET_REBOOT))->setChecked(true);
    dialog.findChild<QPushButton*>("ok")->click();
  });
  ASSERT_EQ(Pane().RunClientCommand(kClientNetworkSettings, alpha_), S_OK);
  const std::vector<fs::path> scripts = Scripts();
  ASSERT_EQ(scripts.size(), 1u);
  const std::string bytes = FileBytes(scripts[0]);
  EXPECT_TRUE(bytes.ends_with("[Script]\r\nSN \"Gateway=10.0.0.254\" \r\nRB")) << bytes;
  EXPECT_EQ(Queued().size(), 1u);
}

// Only the location changes. The script carries it quoted on an SC line, and one row is queued.
TEST_P(ClientCommandsTest, ChangedClientInformationIsQueuedAsAnSCScriptWithItsReboot) {
  WhenShown<QDialog>([](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("clientInfo"));
    dialog.findChild<QLineEdit*>("location")->setText("Hall 2");
    dialog.findChild<QPushButton*>("ok")->click();
  });
  ASSERT_EQ(Pane().RunClientCommand(kClientChangeInfo, alpha_), S_OK);
  const std::vector<fs::path> scripts = Scripts();
  ASSERT_EQ(scripts.size(), 1u);
  const std::string bytes = FileBytes(scripts[0]);
  EXPECT_NE(bytes.find("\"Hall 2\""), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\r\nSC \""), std::string::npos) << bytes;
  EXPECT_TRUE(bytes.ends_with("\r\nRB")) << "the box to reboot at once starts checked: " << bytes;
  EXPECT_EQ(Queued().size(), 1u);
}

// A location holding a double quote makes the command return S_FALSE. No script is written and
// nothing is queued.
TEST_P(ClientCommandsTest, ARefusedChangeOfClientInformationChangesNothing) {
  const CLIENTINFO before = *alpha_->m_pClientInfo;
  WhenShown<QDialog>([](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("location")->setText("Hall \"2\"");
    dialog.findChild<QPushButton*>("ok")->click();
  });
  EXPECT_EQ(Pane().RunClientCommand(kClientChangeInfo, alpha_), S_FALSE);
  EXPECT_TRUE(Scripts().empty());
  EXPECT_TRUE(Queued().empty());
  // The record a later move of the client stores is the one before.
  EXPECT_EQ(alpha_->m_pClientInfo->LOCATION, before.LOCATION);
  EXPECT_EQ(alpha_->m_pClientInfo->CLNAME, before.CLNAME);
}

// OK with nothing changed and Cancel both return S_OK, and neither leaves a script or a queued
// row.
TEST_P(ClientCommandsTest, ANetworkSettingsDialogLeftAsItWasQueuesNothing) {
  WhenShown<QDialog>([](QDialog& dialog) { dialog.findChild<QPushButton*>("ok")->click(); });
  ASSERT_EQ(Pane().ChangeNetworkSettings(alpha_), S_OK);
  WhenShown<QDialog>([](QDialog& dialog) { dialog.findChild<QPushButton*>("cancel")->click(); });
  ASSERT_EQ(Pane().ChangeNetworkSettings(alpha_), S_OK);
  EXPECT_TRUE(Scripts().empty());
  EXPECT_TRUE(Queued().empty());
}

// With a viewer path set, the group North gets Alpha's address on port 5800 and is selected. The
// first selection afterwards shows the page as the view type. The next selection shows the usual
// list of both clients again, so the page appears once.
TEST_P(ClientCommandsTest, RemoteShadowShowsTheClientsPageOnceInItsGroup) {
  tolmira::registry::Key product;
  product.create(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira");
  product.set_string(L"VNCPath", L"/usr/bin/vncviewer");
  ASSERT_EQ(Pane().RunClientCommand(kClientRemoteShadow, alpha_), S_OK);
  EXPECT_EQ(north_->m_webAddress, L"http://10.0.0.7:5800/");
  EXPECT_EQ(driver_->console().scope_selections().back(), Item(north_));
  // The console shows the selected group again, as it does after the selection.
  ASSERT_EQ(driver_->select(Item(north_)), S_OK);
  EXPECT_EQ(driver_->view_type(), L"http://10.0.0.7:5800/");
  ASSERT_EQ(driver_->select(Item(north_)), S_OK);
  EXPECT_TRUE(driver_->view_type().empty());
  EXPECT_EQ(driver_->console().result_items().size(), 2u);
  EXPECT_TRUE(boxes_.empty());
}

// Bravo, seeded with the OS "LX", gets port 0 in its address instead of 5800.
TEST_P(ClientCommandsTest, RemoteShadowOfALinuxClientUsesDisplayZero) {
  db().execute(L"UPDATE CLIENTS SET IPADDR = '10.0.0.8' WHERE CLMACADD = ?", {std::wstring(kBravoMac)});
  tolmira::registry::Key product;
  product.create(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira");
  product.set_string(L"VNCPath", L"/usr/bin/vncviewer");
  ASSERT_EQ(Pane().RemoteShadow(bravo_), S_OK);
  EXPECT_EQ(north_->m_webAddress, L"http://10.0.0.8:0/");
}

// No viewer path is set here, so a dialog asks for it first. Cancelling it returns S_FALSE, and
// North's one-time web-view flag stays unset.
TEST_P(ClientCommandsTest, RemoteShadowAsksForTheViewerLocationFirst) {
  std::vector<scope_testing::DialogShown> shown;
  scope_testing::AnswerNextDialog("cancel", shown);
  EXPECT_EQ(Pane().RemoteShadow(alpha_), S_FALSE);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(north_->m_bWebViewOnce);
}

// Bravo was seeded without an address. The command shows one message and leaves the address, the
// flag, the selections and RTPEND untouched.
TEST_P(ClientCommandsTest, RemoteShadowOfAClientWithoutAnAddressChangesNothing) {
  const std::size_t selections = driver_->console().scope_selections().size();
  EXPECT_EQ(Pane().RemoteShadow(bravo_), S_FALSE);
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Client IP address is not available for remote shadow."});
  EXPECT_TRUE(north_->m_webAddress.empty());
  EXPECT_FALSE(north_->m_bWebViewOnce);
  EXPECT_EQ(driver_->console().scope_selections().size(), selections);
  EXPECT_TRUE(Queued().empty());
}

// Both results are selected. Although only Alpha is passed, each selected client gets a
// GetClientInfo row.
TEST_P(ClientCommandsTest, RefreshClientInfoQueuesEverySelectedClientWithoutAWaitOfZero) {
  db().execute(L"UPDATE PARAMTR SET AUTOREFRESH = 0");
  ASSERT_EQ(driver_->select_results({0, 1}), S_OK);
  const std::size_t selections = driver_->console().scope_selections().size();
  EXPECT_EQ(Pane().RunClientCommand(kClientRefreshInfo, alpha_), S_OK);
  EXPECT_EQ(Queued(), (std::vector<std::wstring>{std::wstring(kAlphaMac) + L" GetClientInfo",
                                                 std::wstring(kBravoMac) + L" GetClientInfo"}));
  // No wait, and the tree is not rebuilt.
  EXPECT_EQ(driver_->console().scope_selections().size(), selections);
  // Find returning the same pointer shows that the group node was not replaced.
  EXPECT_EQ(Find(databaseNode_, NODETYPE_GROUP_LEVEL1), north_);
}

// With AUTOREFRESH at 1, only Bravo is selected when the refresh runs, so only Bravo is queued.
// The tree is then rebuilt, and exactly two selections follow: the new client manager first and
// the new North last.
TEST_P(ClientCommandsTest, AfterTheAutoRefreshWaitTheTreeIsRebuiltAndTheGroupSelectedAgain) {
  db().execute(L"UPDATE PARAMTR SET AUTOREFRESH = 1");
  ASSERT_EQ(driver_->select_results({1}), S_OK);
  ASSERT_EQ(driver_->select(Item(north_)), S_OK);  // the current node
  ASSERT_EQ(driver_->select_results({1}), S_OK);
  const std::size_t selections = driver_->console().scope_selections().size();
  EXPECT_EQ(Pane().RefreshClientInfo(), S_OK);  // the wait ends by itself after a second
  EXPECT_EQ(Queued(), std::vector<std::wstring>{std::wstring(kBravoMac) + L" GetClientInfo"});
  const auto& requested = driver_->console().scope_selections();
  ASSERT_EQ(requested.size(), selections + 2);
  const CNode* manager = Find(databaseNode_, NODETYPE_CLIENT_MANAGER);
  // North is found again from the rebuilt manager, since the old pointers no longer name the nodes
  // the tree holds.
  const CNode* north = Find(manager, NODETYPE_GROUP_LEVEL1);
  ASSERT_NE(north, nullptr);
  EXPECT_EQ(requested[selections], Item(manager));
  EXPECT_EQ(requested.back(), Item(north));
}

// A path of group names selects the matching node once. A path missing from the tree adds no
// selection.
TEST_P(ClientCommandsTest, AfterTheRefreshTheSameGroupIsSelectedAgain) {
  const auto& selections = driver_->console().scope_selections();
  const std::size_t before = selections.size();
  Pane().SelectClientPath({L"North"});
  ASSERT_EQ(selections.size(), before + 1);
  EXPECT_EQ(selections.back(), Item(north_));
  Pane().SelectClientPath({L"Gone", L"Further"});
  EXPECT_EQ(selections.size(), before + 1);
}

// North is a group node without a client record. Each of the six commands returns S_FALSE with one
// null-pointer box. boxes_ is cleared each turn, so the count is per command.
TEST_P(ClientCommandsTest, ANodeWithoutAClientRecordGetsTheNullPointerError) {
  for (const long command : {kClientReboot, kClientShutdown, kClientWake, kClientNetworkSettings,
                             kClientRemoteShadow, kClientChangeInfo}) {
    boxes_.clear();
    EXPECT_EQ(Pane().RunClientCommand(command, north_), S_FALSE) << command;
    ASSERT_EQ(boxes_.size(), 1u) << command;
    EXPECT_EQ(boxes_[0].text, kNullPointerText);
    EXPECT_EQ(boxes_[0].caption, L"Tolmira Error");
  }
  EXPECT_TRUE(Queued().empty());
}

// With the rights removed, each guarded command shows its permission dialog and returns S_FALSE.
// The remote shadow never sets a web address, and nothing is written or queued.
TEST_P(ClientCommandsTest, GuardedCommandsNeedTheirRight) {
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, CHGCLINFO = 0, REMOTESDW = 0");
  const std::pair<long, const wchar_t*> commands[] = {
      {kClientChangeInfo,
       L"You do not have permission to modify client information, including the groups they belong to.  Please "
       L"contact your administrator to obtain permission."},
      {kClientRemoteShadow,
       L"You do not have permission to remotely shadow clients.  Please contact your administrator to obtain "
       L"permission."}};
  for (const auto& [command, refusal] : commands) {
    std::vector<scope_testing::DialogShown> shown;
    scope_testing::AnswerNextDialog("ok", shown);
    EXPECT_EQ(Pane().RunClientCommand(command, alpha_), S_FALSE);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
    EXPECT_EQ(shown[0].text, refusal);
  }
  EXPECT_TRUE(north_->m_webAddress.empty());
  EXPECT_TRUE(Scripts().empty());
  EXPECT_TRUE(Queued().empty());
}

// Adds a log report with one log row for Alpha, and a client listing of the group North, before
// the console opens the database.
class SaveReportTest : public ClientCommandsTest {
 protected:
  void SeedClients() override {
    ClientCommandsTest::SeedClients();
    db().execute(L"INSERT INTO LOGREPORT (NAME, DESCRIPTION) VALUES ('Everything', 'The whole log')");
    db().execute(L"INSERT INTO LOG (CREATETIME, CLMACADD, ACTION, USERID, ERRCODE) VALUES (?, ?, 'Rebooted', "
                 L"'anna', 0)",
                 {tolmira::time::DateTime(2022, 1, 2, 9, 30, 0).to_sql(), std::wstring(kAlphaMac)});
    db().execute(L"INSERT INTO CLIENTSREPORT (NAME, DESCRIPTION, VIEWNAME, GROUP1) VALUES ('Northern', 'North', "
                 L"'All Clients', 'North')");
  }
};

// Each report is expanded, selected and saved through the file dialog. The file must hold the
// heading row, then each listed row's first `fields` column texts joined by tabs and ended by
// "\r\n". For the log report that is one row of 8 values with 7 tabs. For the client listing it is
// two rows, Alpha and Bravo, of 11 values each.
TEST_P(SaveReportTest, AReportIsSavedAsTabSeparatedFieldsInTheListsOrder) {
  db().execute(L"UPDATE PERMISS SET REPORT = 1");
  CNode* manager = Find(databaseNode_, NODETYPE_REPORT_MANAGER);
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(driver_->expand(Item(manager)), S_OK);
  // A log report writes 8 fields a row, a client listing 11, under a
  // heading row of the list's own headers.
  const std::tuple<std::int32_t, std::int32_t, int, std::size_t, std::string> reports[] = {
      {NODETYPE_LOG_REPORTS, NODETYPE_LOG_REPORT, 8, 1,
       "Date\tUser\tAction\tClient\tMAC Address\tI.P. Address\tSoftware Package\tStatus\r\n"},
      {NODETYPE_CLIENT_LISTINGS, NODETYPE_CLIENT_LISTING, 11, 2,
       "Name\tI.P. Address\tSubnet\tMAC Address\tO.S.\tImage Number\tICA Client\tRDP Client\tTolmira Agent\t"
       "Flash Size\tMemory\r\n"}};
  for (const auto& [folderType, reportType, fields, rows, headings] : reports) {
    CNode* folder = Find(manager, folderType);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(driver_->expand(Item(folder)), S_OK);
    CNode* report = Find(folder, reportType);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(driver_->select(Item(report)), S_OK);
    ASSERT_EQ(report->Children().size(), rows);
    // The name differs per report, saved8 and saved11, so the second save does not overwrite the
    // first. The dialog is given no extension, and the file read back is this name plus ".txt".
    const fs::path file = root_.path() / ("saved" + std::to_string(fields));
    WhenShown<QFileDialog>([file](QFileDialog& dialog) {
      dialog.selectFile(QString::fromStdString(file.string()));
      // QFileDialog's accept is protected, so it is reached through QDialog's public accept, which
      // dispatches to the override.
      static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_EQ(Pane().SaveReport(), S_OK);
    std::string expected = headings;
    for (const auto& row : report->Children()) {
      for (int column = 0; column < fields; ++column) {
        if (column != 0) expected += '\t';
        expected += tolmira::text::narrow(row->GetColumnText(column));
      }
      expected += "\r\n";
    }
    EXPECT_EQ(FileBytes(fs::path(file.string() + ".txt")), expected) << fields;
  }
}

// The current node is still the group North, not a report, so nothing is saved.
TEST_P(SaveReportTest, AnotherNodeSavesNothing) {
  EXPECT_EQ(Pane().SaveReport(), S_FALSE);
}

TOLMIRA_DB_TEST_SUITE(ClientCommandsTest);
TOLMIRA_DB_TEST_SUITE(SaveReportTest);

}  // namespace
