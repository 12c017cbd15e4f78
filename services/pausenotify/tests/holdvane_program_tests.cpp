// The Holdvane program run as a real process against a scripted server on
// loopback: the pause file and options it reads, the report it sends, and
// the status log it keeps with /V.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "protocol/agent/holdvane_packet.h"
#include "testing/agent/holdvane_process.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace net = tolmira::net;
// Logged reads the status log through this path, while the fixture writes and checks the same file
// under m_root's drives/c directory.
constexpr const wchar_t* kPauseFile = L"c:\\Pause.ini";

// A server that takes one connection, reads one report and answers it with
// `status`, or closes without an answer when there is none.
class ScriptedServer {
 public:
  // Port 0 lets the system pick a free port, which Port() reads back; the thread waits up to 60
  // seconds for the program's connection.
  explicit ScriptedServer(std::optional<std::int32_t> status) : m_listener(net::kLoopback, 0, 5) {
    m_thread = std::thread([this, status] {
      net::Connection connection = m_listener.accept(net::Milliseconds(60000), nullptr);
      if (!connection.result.ok()) return;
      std::vector<std::uint8_t> bytes(kHoldvanePacketSize);
      if (!net::receive_exactly(connection.socket, bytes, net::Milliseconds(30000), nullptr).ok()) return;
      m_report = DecodeAgentPacket(bytes, AgentLayout::version3);
      // With no status the connection closes unanswered, which the program logs as "No bytes read
      // from socket"; a report that does not decode is not answered either.
      if (status && m_report) {
        net::send_all(connection.socket, EncodeHoldvaneReply(*m_report, *status), net::Milliseconds(5000), nullptr);
      }
    });
  }
  // Joining in the destructor keeps the thread from outliving the listener and m_report it uses.
  ~ScriptedServer() { Join(); }
  std::uint16_t Port() const { return m_listener.port(); }
  // The report received (after the program ended).
  std::optional<AGENT_PACKET> Report() {
    // Joining first orders the read of m_report after the thread's write to it.
    Join();
    return m_report;
  }

 private:
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  net::TcpListener m_listener;
  std::optional<AGENT_PACKET> m_report;
  std::thread m_thread;
};

class HoldvaneProgram : public ::testing::Test {
 protected:
  // The directory the pause file goes into must exist before any test writes the file.
  HoldvaneProgram() { fs::create_directories(m_root.path() / "drives" / "c"); }

  void WritePauseFile(const std::string& text) { std::ofstream(m_root.path() / "drives" / "c" / "Pause.ini") << text; }
  bool PauseFileExists() const { return fs::exists(m_root.path() / "drives" / "c" / "Pause.ini"); }
  static std::wstring Logged(const wchar_t* key) { return tolmira::profile::read_string(kPauseFile, L"HOLDVANE", key); }

  // A port where nothing listens.
  static std::uint16_t ClosedPort() {
    // The listener is destroyed on return, so nothing listens on the port handed back.
    const net::TcpListener probe(net::kLoopback, 0, 1);
    return probe.port();
  }

  tolmira::testing::TempRoot m_root;
};

TEST_F(HoldvaneProgram, WithoutPauseFileOrOptionsTheAddressIsInvalid) {
  // Without a pause file the address is empty and step 1 fails; without /V nothing is logged, so
  // the file is never created.
  EXPECT_EQ(RunHoldvane({}, ClosedPort()).exitCode, 0);
  EXPECT_FALSE(PauseFileExists()) << "nothing is written without /V";

  EXPECT_EQ(RunHoldvane({"/v"}, ClosedPort()).exitCode, 0);
  EXPECT_EQ(Logged(L"STATUS"), L"FAILURE");
  EXPECT_EQ(Logged(L"LASTSTEP"), L"1");
  // "%s invalid: %s" with an empty address (the INI reader drops the
  // trailing blank).
  EXPECT_EQ(Logged(L"1"), L"IPADDRESS invalid:");
}

TEST_F(HoldvaneProgram, HelpAndParameterBoxesEndTheProgram) {
  for (const char* help : {"/H", "/?", "/h"}) {
    // Help ends the run with exit code 1 before anything is read, checked or sent, even with a
    // valid /S address.
    const HoldvaneRun run = RunHoldvane({"/S=127.0.0.1", help}, ClosedPort());
    EXPECT_EQ(run.exitCode, 1) << help;
    EXPECT_NE(run.output.find("[Holdvane]\nHoldvane - version 1.0\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("/M=\"<error string>\" - the status string to report\n"), std::string::npos);
  }

  WritePauseFile("[SERVER]\nIPADDRESS=10.1.2.3\nPID=42\nPKTINT=15\nPKTRTY=3\n[STATUS]\nERRORTYPE=0\nERRMSG=\"no error\"\n");
  // /p=99 overrides the file's PID of 42, and the quotes around the /M text are dropped.
  const HoldvaneRun run = RunHoldvane({"/p=99", "/D", "/M='it failed'", "/E=7"}, ClosedPort());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output,
            "[Holdvane parameter values]\nParameters read or received by Holdvane\nIPADDRESS=10.1.2.3\nPID=99\n"
            "PKTINT=15\nPKTRTY=3\nERRORTYPE=0\nERRMSG=it failed\n");
}

TEST_F(HoldvaneProgram, InvalidThreadIdStopsBeforeConnecting) {
  // There is no PID key, so the thread id is 0 and step 2 fails before any socket is made.
  WritePauseFile("[SERVER]\nIPADDRESS=127.0.0.1\n");
  EXPECT_EQ(RunHoldvane({"/V"}, ClosedPort()).exitCode, 0);
  EXPECT_EQ(Logged(L"LASTSTEP"), L"2");
  EXPECT_EQ(Logged(L"2"), L"PID invalid: 0");
  EXPECT_EQ(Logged(L"1"), L"IPADDRESS acceptable: 127.0.0.1");
}

TEST_F(HoldvaneProgram, UnreachableServerIsTriedThreeTimesByDefault) {
  // PKTINT=0 keeps the three attempts from pausing between them; PKTRTY=0 falls back to three.
  WritePauseFile("[SERVER]\nIPADDRESS=127.0.0.1\nPID=42\nPKTINT=0\nPKTRTY=0\n");
  EXPECT_EQ(RunHoldvane({"/V"}, ClosedPort()).exitCode, 0);
  EXPECT_EQ(Logged(L"STATUS"), L"FAILURE");
  EXPECT_EQ(Logged(L"LASTSTEP"), L"8");
  EXPECT_EQ(Logged(L"8"), L"Unable to connect to server after 3 retries");
  EXPECT_EQ(Logged(L"3"), L"PKTINT acceptable: 0");
  EXPECT_EQ(Logged(L"4"), L"PKTRTY  too low: 0; using default of 3");
  EXPECT_EQ(Logged(L"7"), L"Socket created");
  EXPECT_TRUE(PauseFileExists());
}

TEST_F(HoldvaneProgram, ReportCarriesTheFileTheOptionsAndTheTerminal) {
  // TerminalVendorId reads this value, which reaches the report as 23.
  tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE, L"Software\\Tolmira", L"VendorID", L"23");
  // PKTINT=-5 is only logged as replaced by 15: the first connect succeeds, so no pause happens.
  WritePauseFile("[SERVER]\nIPADDRESS=127.0.0.1\nPID=42\nPKTINT=-5\nPKTRTY=2\n[STATUS]\nERRORTYPE=3\nERRMSG=\"disk full\"\n");
  ScriptedServer server(kHoldvaneTaken);
  EXPECT_EQ(RunHoldvane({"/V", "/p=99"}, server.Port()).exitCode, 0);

  const auto report = server.Report();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->command, kHoldvaneCommand);
  EXPECT_EQ(report->version, kAgentProtocolVersion3);
  const HOLDVANE_PACKET fields = HoldvaneFromAgentPacket(*report);
  EXPECT_EQ(fields.threadId, 99);
  // The first attempt connected, so no attempt failed.
  EXPECT_EQ(fields.failedAttempts, 0);
  EXPECT_EQ(fields.errorType, 3);
  EXPECT_EQ(fields.vendorId, 23);
  EXPECT_EQ(fields.statusText, "disk full");

  EXPECT_EQ(Logged(L"STATUS"), L"SUCCESS");
  EXPECT_EQ(Logged(L"LASTSTEP"), L"10");
  EXPECT_EQ(Logged(L"10"), L"Server processed this request.");
  EXPECT_EQ(Logged(L"9"), L"576 bytes written to socket");
  EXPECT_EQ(Logged(L"3"), L"PKTINT too low: -5; using default of 15");
  EXPECT_EQ(Logged(L"5"), L"ERRORTYPE value 3");
  EXPECT_EQ(Logged(L"6"), L"ERRMSG value: disk full");
  EXPECT_TRUE(PauseFileExists()) << "/V keeps the pause file";
}

TEST_F(HoldvaneProgram, OutcomeOfTheExchangeIsLogged) {
  struct Case {
    std::optional<std::int32_t> status;
    const wchar_t* text;
    const wchar_t* outcome;
  };
  const Case cases[] = {
      {kHoldvaneRefused, L"Server refused to serve this process ID", L"FAILURE"},
      {std::nullopt, L"No bytes read from socket", L"FAILURE"},
  };
  for (const Case& c : cases) {
    // PKTRTY=1 gives a single attempt; the file is written afresh for each case because /V keeps
    // the previous case's log in it.
    WritePauseFile("[SERVER]\nIPADDRESS=127.0.0.1\nPID=42\nPKTRTY=1\n");
    ScriptedServer server(c.status);
    EXPECT_EQ(RunHoldvane({"/V"}, server.Port()).exitCode, 0);
    EXPECT_EQ(Logged(L"10"), c.text);
    EXPECT_EQ(Logged(L"STATUS"), c.outcome);
  }
}

// Without /V even a refused reply is a completed exchange, so the pause file is deleted.
TEST_F(HoldvaneProgram, CompletedExchangeDeletesThePauseFile) {
  WritePauseFile("[SERVER]\nIPADDRESS=127.0.0.1\nPID=42\nPKTRTY=1\n");
  ScriptedServer server(kHoldvaneRefused);
  EXPECT_EQ(RunHoldvane({}, server.Port()).exitCode, 0);
  EXPECT_TRUE(server.Report());
  EXPECT_FALSE(PauseFileExists());
}

}  // namespace
