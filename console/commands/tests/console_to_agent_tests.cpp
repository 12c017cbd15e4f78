// The road of a client command through real parts, on both engines: the
// console queues it through the database server, the client-communications
// service takes the RTPEND row and carries it out on a tolmira-agent on
// loopback, and a failed script's ".err" reply reaches the console's wait.
// Each test runs a service of its own (testing/comms's RunningService), so
// that the tests hold in any order, also when the program runs whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "console/commands/tests/client_commands_fixture.h"
#include "console/dialogs/DlgQuickGuiNetSettings.h"
#include "console/util/files/FolderTree.h"
#include "services/comms/ComServiceState.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/discovery/target_list.h"
#include "testing/agent/agent_process.h"
#include "testing/comms/comms_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kTerminalMac = L"0010A412ABCD";

// The console's wait for a script's reply: the waiting window messages
// are handled between looks, for at most a minute.
bool WaitForReply(const fs::path& reply) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fs::exists(reply)) {
    if (std::chrono::steady_clock::now() > end) return false;
    quillane::PumpWaitingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The group North holds the terminal "stored" (a Linux agent client on
// 127.0.0.1) beside Alpha and Bravo; its agent runs on a free port.
class ConsoleToAgentTest : public result_testing::ClientCommandsTest {
 protected:
  void SetUp() override {
    ClientCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    SetServiceDword(L"PVCC Report Level", 11);
    SetUpServiceLog(window.handle());
    const DBCONNECTINFO record = quillane_testing::ConnectionRecord(database());
    PrepareServiceStart(root_, engine(), record.szServer, record.szUser, record.szPassword);
    db().execute(L"UPDATE PARAMTR SET POLLINTR = 50, POLLINTP = 100, AUTOREFRESH = 0");
    const fs::path disk = root_.path() / "disk";
    fs::create_directories(disk);
    std::ofstream(disk / "pivoserv.ver") << "[Version]\r\nNumber=4.1\r\n";
    agent.emplace(std::vector<std::string>{"--mac", "0010A412ABCD", "--vendor", "17", "--os", "LX", "--version", "3",
                                           "--root", disk.string()});
    SetAgentPort(agent->Port());
    UpdateTargetList(kTerminalMac, L"term1", 0x7F000001);  // as a discovery found it
    terminal_ = north_->Children()[2].get();
    ASSERT_EQ(std::wstring(terminal_->m_szName), L"stored");
  }

  void SeedClients() override {
    ClientCommandsTest::SeedClients();
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, GROUP1, OS, MGMTTYPE) VALUES (?, 'stored', "
                 L"'127.0.0.1', 'North', 'LX', 'Agent')",
                 {std::wstring(kTerminalMac)});
  }

  std::wstring TerminalColumn(const wchar_t* column) {
    tolmira::odbc::Statement query(db(), std::wstring(L"SELECT ") + column + L" FROM CLIENTS WHERE CLMACADD = ?");
    query.execute({std::wstring(kTerminalMac)});
    return query.fetch() ? query.get_text(1).value_or(L"") : L"(none)";
  }

  // The service's log, for a failure's message.
  std::string Log() const {
    std::string text;
    for (const std::string& line : window.Lines()) text += line + "\n";
    return text;
  }

  HostWindow window;
  std::optional<AgentProcess> agent;
  CNode* terminal_ = nullptr;
};

TEST_P(ConsoleToAgentTest, ARebootReachesTheAgent) {
  AnswerBoxes(tolmira::ui::IDYES);
  ASSERT_EQ(Pane().RebootClient(terminal_), S_OK);
  EXPECT_EQ(Queued(), std::vector<std::wstring>{std::wstring(kTerminalMac) + L" Reboot"});

  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine("Action: Reboot complete"));
  EXPECT_TRUE(window.Logged("Action: Reboot 0010A412ABCD"));
  EXPECT_FALSE(window.Logged("Could not connect to 0010A412ABCD for reboot."));
  EXPECT_FALSE(window.Logged("Reboot failed for 0010A412ABCD."));
  EXPECT_EQ(service.Stop(), 0u);
  EXPECT_TRUE(Queued().empty());  // taken by the service
}

TEST_P(ConsoleToAgentTest, RefreshingClientInformationFillsTheClientsRowFromTheAgent) {
  ASSERT_EQ(driver_->select_results({2}), S_OK);
  ASSERT_EQ(Pane().RefreshClientInfo(), S_OK);
  EXPECT_EQ(Queued(), std::vector<std::wstring>{std::wstring(kTerminalMac) + L" GetClientInfo"});
  EXPECT_EQ(TerminalColumn(L"AGENTVERSION"), L"");

  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine("Finished getting client info mac 0010A412ABCD"));
  EXPECT_EQ(service.Stop(), 0u);
  EXPECT_EQ(TerminalColumn(L"AGENTVERSION"), L"4.1");
}

TEST_P(ConsoleToAgentTest, AShutdownScriptRunsOnTheAgentAndIsRemoved) {
  AnswerBoxes(tolmira::ui::IDYES);
  ASSERT_EQ(Pane().ShutdownClient(terminal_), S_OK);
  const std::vector<fs::path> scripts = Scripts();
  ASSERT_EQ(scripts.size(), 1u);

  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine("success for"));
  EXPECT_TRUE(window.Logged("Script [\\\\localhost\\rep\\" + scripts[0].filename().string() + "] success for"));
  ASSERT_TRUE(window.WaitForLine("Removed script"));
  EXPECT_EQ(service.Stop(), 0u);
  EXPECT_FALSE(fs::exists(scripts[0]));
  EXPECT_FALSE(fs::exists(fs::path(scripts[0]).replace_extension(".err")));
}

TEST_P(ConsoleToAgentTest, ANetworkSettingsChangeIsCarriedToTheAgent) {
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QString::number(quillane::IDC_NET_GATEWAY))->setText("127.0.0.254");
    dialog->findChild<QPushButton*>("ok")->click();
  });
  ASSERT_EQ(Pane().ChangeNetworkSettings(terminal_), S_OK);
  const std::vector<fs::path> scripts = Scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(Queued(), std::vector<std::wstring>{std::wstring(kTerminalMac) + L" \\\\localhost\\rep\\" +
                                                scripts[0].filename().wstring()});

  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine("Cmd:SN \"Gateway=127.0.0.254\"")) << Log();
  ASSERT_TRUE(window.WaitForLine("Removed script"));
  // The repository's file server of this test does not exist, so the
  // settings file never reaches the terminal: the script is a failure, not
  // a success, and its reply says why.
  const fs::path reply = fs::path(scripts[0]).replace_extension(".err");
  ASSERT_TRUE(WaitForReply(reply)) << Log();
  EXPECT_EQ(service.Stop(), 0u);
  EXPECT_FALSE(window.Logged("success for")) << Log();
  const std::string text = FileText(reply);
  EXPECT_NE(text.find("On script Line  1 Send Network failed: Network settings not applied on client"),
            std::string::npos)
      << text;
  EXPECT_FALSE(fs::exists(scripts[0]));
}

TEST_P(ConsoleToAgentTest, AFailedScriptsErrorReplyReachesTheConsolesWait) {
  // A script as the distribution writes it, whose OS check fails on this
  // Linux terminal, queued by its path as the console queues it.
  std::wstring path;
  ASSERT_TRUE(Pane().WriteTempScript(terminal_, L"CO \"XP\"", path));
  COMMANDINFO command;
  command.CLMACADD = kTerminalMac;
  command.ACTION = path;
  ASSERT_TRUE(scope_->Database()->AddCommand(terminal_->m_pDatabaseHandle, &command));
  const std::vector<fs::path> scripts = Scripts();
  ASSERT_EQ(scripts.size(), 1u);

  RunningService service(window.handle());
  const fs::path reply = fs::path(scripts[0]).replace_extension(".err");
  ASSERT_TRUE(WaitForReply(reply)) << Log();
  ASSERT_TRUE(window.WaitForLine("Removed script"));
  EXPECT_EQ(service.Stop(), 0u);
  const std::string text = FileText(reply);
  EXPECT_NE(text.find("[SCRIPT_ERROR]"), std::string::npos) << text;
  EXPECT_NE(text.find("Client has incompatible operating system"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(scripts[0]));
}

TOLMIRA_DB_TEST_SUITE(ConsoleToAgentTest);

}  // namespace
