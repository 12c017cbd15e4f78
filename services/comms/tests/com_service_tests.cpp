// com_service end to end: started on a thread with the host window, fed
// real-time rows through Vosk, stopped with SignalExit. The service's state
// is process-wide, so each test runs one service (CTest runs every test in a
// process of its own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "services/comms/ComServiceState.h"
#include "services/comms/Tremick.h"
#include "services/comms/tests/com_service_fixture.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/discovery/target_list.h"
#include "testing/agent/agent_process.h"

namespace {

namespace fs = std::filesystem;

TEST_P(ComServiceTest, RealTimeCommandsAreCarriedOutUntilSignalExit) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"0010A412ABCD"}, {L"CLNAME", L"term1"}});
  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine("Database is the required version."));

  Command(L"", L"refreshparameters");
  Command(L"001122334455", L"C:\\jobs\\job.scr");
  // A client without a management type is served as an agent client, and
  // its row says so from then on; a path without a script extension is
  // dropped.
  Command(L"0010A412ABCD", L"C:\\jobs\\job.txt");
  Command(L"", L"RefreshParameters");
  ASSERT_TRUE(window.WaitForLine("Action: RefreshParameters complete"));
  EXPECT_TRUE(window.Logged("Action: refreshparameters complete"));
  EXPECT_TRUE(window.Logged("com_service: Unable to find client with mac 001122334455 in the database."));
  EXPECT_TRUE(window.Logged("Treating as Agent Type"));
  EXPECT_FALSE(window.Logged("RealTime script"));
  tag_CLIENTINFO client;
  ASSERT_NE(DB_GetClientInfo(commandDb, L"0010A412ABCD", &client), 0);
  EXPECT_STREQ(client.MGMTTYPE, L"Agent");
  tag_CLIENTINFO unknown;
  EXPECT_EQ(DB_GetClientInfo(commandDb, L"001122334455", &unknown), 0);

  // The master share is connected: the tray shows no warning.
  ASSERT_TRUE(window.WaitForTrayStates(1));
  for (const WPARAM state : window.TrayStates()) EXPECT_EQ(state, 0u);

  EXPECT_EQ(service.Stop(), 0u);
  EXPECT_TRUE(window.Logged("RTPolling thread has stopped"));
  EXPECT_TRUE(window.Logged("Database closed for rtp"));
  EXPECT_EQ(GetRealTimeStopFlag(), kRealTimeEnded);
}

TEST_P(ComServiceTest, TheImporterPauseEndsWithEveryScriptStopped) {
  Execute(L"UPDATE PARAMTR SET IMPORTFLAG = 1");
  RunningService service(window.handle());
  Command(L"", L"PauseScripts");
  ASSERT_TRUE(window.WaitForLine("Import flag set."));  // logged once the flag is written
  EXPECT_EQ(GetPauseState(), SCRIPTS_PAUSED);
  tag_PARAMETERINFO info;
  ASSERT_NE(DB_GetParameter(commandDb, &info), 0);
  EXPECT_EQ(info.IMPORTFLAG, 3);
  EXPECT_EQ(service.Stop(), 0u);
}

TEST_P(ComServiceTest, AnUnconnectedShareShowsInTheTray) {
  InsertMasterAndParameters(L"\\\\localhost\\missing\\", L"DOM\\admin", L"secret");
  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForTrayStates(1));
  EXPECT_EQ(window.TrayStates().front(), kTrayShareNotConnected);
  EXPECT_TRUE(window.Logged("The network name cannot be found"));
  EXPECT_EQ(service.Stop(), 0u);
}

TEST_P(ComServiceTest, AFailedScriptIsDeletedAndLeavesItsReplyFile) {
  const std::unique_ptr<AgentProcess> agent = StartAgent();
  const fs::path jobs = AddAgentClientAndJobs();
  std::ofstream(jobs / "job.scr") << "[Script]\r\nZZ \"unknown command\"\r\n";

  RunningService service(window.handle());
  Command(L"0010A412ABCD", L"C:\\Tolmira\\jobs\\job.scr");
  Command(L"", L"RefreshParameters");  // carried out once the script's action has ended
  ASSERT_TRUE(window.WaitForLine("Action: RefreshParameters complete"));
  EXPECT_TRUE(window.Logged("Removed script [C:\\Tolmira\\jobs\\job.scr]"));
  EXPECT_FALSE(fs::exists(jobs / "job.scr"));
  std::ifstream reply(jobs / "job.err");
  const std::string text{std::istreambuf_iterator<char>(reply), {}};
  EXPECT_NE(text.find("[SCRIPT_ERROR]"), std::string::npos) << text;
  EXPECT_NE(text.find("ERROR="), std::string::npos) << text;
  EXPECT_EQ(service.Stop(), 0u);
}

// A failed line is logged once, whole: a fetch the terminal could not send
// names the file, the server and what the terminal was told, here past the
// 260 characters a message was cut to, and the reply file holds the same.
TEST_P(ComServiceTest, AFailedLineIsLoggedOnceAndWhole) {
  const std::unique_ptr<AgentProcess> agent = StartAgent();
  std::ofstream(root.path() / "disk" / "report.txt") << "report";
  const fs::path jobs = AddAgentClientAndJobs();
  const std::string folder(200, 'd');
  std::ofstream(jobs / "fetch.scr") << "[Script]\r\nGF \"C:\\report.txt\" \"diagnostics\\" << folder
                                    << "\\report.txt\"\r\n";

  RunningService service(window.handle());
  Command(L"0010A412ABCD", L"C:\\Tolmira\\jobs\\fetch.scr");
  Command(L"", L"RefreshParameters");  // carried out once the script's action has ended
  ASSERT_TRUE(window.WaitForLine("Action: RefreshParameters complete"));
  std::vector<std::string> failures;
  std::string log;
  for (const std::string& line : window.Lines()) {
    log += line + "\n";
    if (line.find("Get File failed") != std::string::npos) failures.push_back(line);
  }
  ASSERT_EQ(failures.size(), 1u) << log;
  EXPECT_NE(failures[0].find("the terminal could not send C:\\report.txt to the FTP server"), std::string::npos)
      << failures[0];
  EXPECT_NE(failures[0].find(folder + "\\report.txt: "), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("(status "), std::string::npos) << failures[0];
  std::ifstream reply(jobs / "fetch.err");
  const std::string text{std::istreambuf_iterator<char>(reply), {}};
  EXPECT_NE(text.find(failures[0].substr(failures[0].find("On script Line"))), std::string::npos) << text;
  EXPECT_EQ(service.Stop(), 0u);
}

TEST_P(ComServiceTest, TheLoopRenewsItsConnectionEveryHundredPasses) {
  Execute(L"UPDATE PARAMTR SET POLLINTR = 5");
  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine("Opened/Re-opened DB for real-time polling"));
  Command(L"", L"RefreshParameters");
  ASSERT_TRUE(window.WaitForLine("Action: RefreshParameters complete"));
  EXPECT_EQ(service.Stop(), 0u);
}

TEST_P(ComServiceTest, AnAgentClientIsRebootedAndWokenUp) {
  const std::unique_ptr<AgentProcess> agent = StartAgent();
  UpdateTargetList(L"0010A412ABCD", L"term1", 0x7F000001);  // as a discovery found it
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"0010A412ABCD"}, {L"MGMTTYPE", L"Agent"}});

  RunningService service(window.handle());
  Command(L"0010A412ABCD", L"Reboot");
  Command(L"0010A412ABCD", L"WakeOnLAN");
  Command(L"", L"RefreshParameters");
  ASSERT_TRUE(window.WaitForLine("Action: RefreshParameters complete"));
  EXPECT_TRUE(window.Logged("Action: Reboot 0010A412ABCD"));
  EXPECT_TRUE(window.Logged("Action: Reboot complete"));
  EXPECT_FALSE(window.Logged("Could not connect to 0010A412ABCD for reboot."));
  EXPECT_FALSE(window.Logged("Reboot failed for 0010A412ABCD."));
  EXPECT_TRUE(window.Logged("WakeClient thread started for 0010A412ABCD"));
  EXPECT_EQ(service.Stop(), 0u);
}

TOLMIRA_DB_TEST_SUITE(ComServiceTest);

// Start-up that ends early: the thread waits idle for SignalExit, then
// returns its exit code.
struct StartUpCase {
  const char* name;
  bool baseDir;
  const char* dbIni;  // null: no db.ini
  unsigned exitCode;
  const char* message;
};

void PrintTo(const StartUpCase& c, std::ostream* out) { *out << c.name; }

class ComServiceStartUpTest : public ::testing::TestWithParam<StartUpCase> {
 protected:
  tolmira::testing::TempRoot root;
  HostWindow window;
};

TEST_P(ComServiceStartUpTest, EndsWithItsExitCodeAfterSignalExit) {
  const StartUpCase& c = GetParam();
  SetServiceDword(L"PVCC Report Level", 11);
  UseFreeServicePorts();
  if (c.baseDir) SetServiceString(L"BaseDir", L"C:\\Tolmira");
  if (c.dbIni != nullptr) WriteDbIni(root, c.dbIni);
  RunningService service(window.handle());
  ASSERT_TRUE(window.WaitForLine(c.message));
  EXPECT_EQ(service.Stop(), c.exitCode);
  EXPECT_EQ(GetRealTimeStopFlag(), kRealTimeEnded);
  // No polling thread was started, so none was waited for.
  EXPECT_TRUE(window.Logged("RTPolling thread has stopped"));
  EXPECT_FALSE(window.Logged("Waiting for Polling thread to exit..."));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComServiceStartUpTest,
    ::testing::Values(
        StartUpCase{"NoBaseDir", false, nullptr, 2, "Error reading registry: base dir"},
        StartUpCase{"NoType", true, "path=x\n", 4, "Could not read database type from db.ini: C:\\Tolmira\\db.ini"},
        StartUpCase{"Oracle", true, "type=ORACLE\npath=x\n", 0, "Database type unsupported: ORACLE"},
        StartUpCase{"UnknownType", true, "type=PARADOX\npath=x\n", 0, "Database type unknown: PARADOX"},
        StartUpCase{"NoPath", true, "type=SQLITE\n", 6, "Could not read file/server name from db.ini"},
        StartUpCase{"MissingFile", true, "type=SQLITE\npath=/nonexistent/tolmira.db\n", 7,
                    "Unable to open SQLITE database located at /nonexistent/tolmira.db"}),
    [](const ::testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });

}  // namespace
