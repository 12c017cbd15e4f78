// The end-pause hand-over on loopback: a PV_IP_Obj connected to the real
// terminal agent pauses its script, the listener of the library takes the
// report of the real Holdvane program, and the listener's checks refuse
// what no waiting object asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "protocol/agent/holdvane_packet.h"
#include "services/common/service_log.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "services/ipclient/script/script_pause.h"
#include "services/ipclient/tests/holdvane_fixture.h"
#include "testing/agent/holdvane_process.h"
#include "testing/process/eventually.h"
#include "testing/service_log_waiter.h"

namespace {

using tolmira::testing::Eventually;
namespace fs = std::filesystem;
namespace net = tolmira::net;
using net::kLoopback;

constexpr const wchar_t* kWideMac = L"000000000000";

using HandOverTest = HoldvaneFixture;
using ScriptObject = HoldvaneScriptObject;

TEST_F(HandOverTest, HoldvaneReportResumesThePausedScript) {
  const auto agent = StartAgent("3", "XP");
  ScriptObject object;
  ASSERT_EQ(object.PivoConnect(kLoopback, kWideMac, nullptr), 0);
  ASSERT_EQ(object.WritePauseIni(), 0);
  EXPECT_EQ(PauseValue(L"SERVER", L"PID"), std::to_wstring(object.GetOwnerThreadId()));
  EXPECT_EQ(PauseValue(L"SERVER", L"PKTINT"), L"10");
  EXPECT_EQ(PauseValue(L"SERVER", L"PKTRTY"), L"6");
  EXPECT_FALSE(PauseValue(L"SERVER", L"IPADDRESS").empty());
  SetTerminalStatus("0", "\"done\"");

  auto paused = Pause(object);
  EXPECT_FALSE(object.IsConnected()) << "the pause disconnects";
  // The file names this machine's interface address; on loopback the test
  // names the server itself.
  EXPECT_EQ(RunHoldvane({"/S=127.0.0.1", "/V"}, HoldvaneListenerPort()).exitCode, 0);
  EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_OK, std::wstring()));
  EXPECT_EQ(PauseValue(L"HOLDVANE", L"10"), L"Server processed this request.");
  EXPECT_EQ(object.GetState(), IP_OBJ_IDLE);

  // A second report for the same thread after the wait ended is refused.
  EXPECT_EQ(RunHoldvane({"/S=127.0.0.1", "/V"}, HoldvaneListenerPort()).exitCode, 0);
  EXPECT_EQ(PauseValue(L"HOLDVANE", L"10"), L"Server refused to serve this process ID");
}

TEST_F(HandOverTest, TerminalErrorEndsThePauseWithItsText) {
  const auto agent = StartAgent("3", "NT");
  ScriptObject object;
  ASSERT_EQ(object.PivoConnect(kLoopback, kWideMac, nullptr), 0);
  ASSERT_EQ(object.WritePauseIni(), 0);
  SetTerminalStatus("3", "\"disk full\"");
  const std::int32_t osKind = object.GetOsKind();

  auto paused = Pause(object);
  EXPECT_EQ(RunHoldvane({"/S=127.0.0.1", "/Y=1"}, HoldvaneListenerPort()).exitCode, 0);
  EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_CLIENT_ERROR, std::wstring(L"disk full")));
  EXPECT_EQ(object.Packet().status, 3);
  EXPECT_EQ(object.Packet().os_kind, osKind) << "the OS kind is not taken from the report";
  EXPECT_FALSE(fs::exists(m_disk / "pause.ini")) << "Holdvane deletes it without /V";
}

// A terminal is known by its MAC, from whatever address it comes back at
// after its restart, or by the address it was paused at, whatever MAC its
// end-pause program learnt (none when its first card cannot be read, or
// that of another card). Any other report is refused, logged once with its
// reason, and leaves the pause waiting.
TEST_F(HandOverTest, WhichReportsEndThePause) {
  constexpr AgentMac kPausedMac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};
  constexpr AgentMac kNoMac = {};
  constexpr AgentMac kOtherCard = {0x00, 0x10, 0xA4, 0x99, 0x99, 0x99};
  constexpr std::uint32_t kPausedAddress = kLoopback;
  constexpr std::uint32_t kOtherAddress = 0x7F000002;
  struct Case {
    const char* what;
    std::uint32_t source;
    AgentMac mac;
    bool taken;
  };
  const Case cases[] = {
      {"the paused MAC from a new address", kOtherAddress, kPausedMac, true},
      {"no MAC from the paused address", kPausedAddress, kNoMac, true},
      {"another card's MAC from the paused address", kPausedAddress, kOtherCard, true},
      {"no MAC from another address", kOtherAddress, kNoMac, false},
      {"another card's MAC from another address", kOtherAddress, kOtherCard, false},
  };
  tolmira::testing::LogWaiter log(LOG_COMPONENT_CLIENT_COMMS);
  SetLogComponentId(LOG_COMPONENT_CLIENT_COMMS);
  SetLogHwnd(static_cast<tolmira::window::HWND>(log.handle()));
  const auto agent = StartAgent("3", "XP", "0010A412ABCD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptObject object;
    ASSERT_EQ(object.PivoConnect(kPausedAddress, L"0010A412ABCD", nullptr), 0);
    auto paused = Pause(object);
    log.Forget();

    const auto status = SendReport(c.source, ReportFor(object, c.mac));
    EXPECT_EQ(status, c.taken ? kHoldvaneTaken : kHoldvaneRefused);
    // The listener logs a refusal before it answers.
    if (c.taken) {
      EXPECT_EQ(log.Count("Holdvane"), 0u);
      if (status != kHoldvaneTaken) object.ShutDown();  // ends the wait that the report did not
    } else {
      EXPECT_EQ(object.GetState(), IP_OBJ_WAITING);
      EXPECT_EQ(log.Count("Holdvane"), 1u) << "logged once";
      EXPECT_TRUE(log.Has("Holdvane: refused the report for thread " + std::to_string(object.GetOwnerThreadId()) +
                          " from 127.0.0.2 (it names MAC " + AgentMacText(c.mac) +
                          "; the paused terminal is 0010A412ABCD at 127.0.0.1)"));
      EXPECT_EQ(SendReport(kOtherAddress, ReportFor(object, kPausedMac)), kHoldvaneTaken);
    }
    EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_OK, std::wstring()));
    EXPECT_EQ(object.GetState(), IP_OBJ_IDLE);
  }
  SetLogHwnd(nullptr);
}

// A terminal that reported no MAC when it was paused is known only by its
// address: a report without a MAC from elsewhere could come from anyone.
TEST_F(HandOverTest, ATerminalWithoutAMacIsKnownOnlyByItsAddress) {
  const auto agent = StartAgent("3", "XP");
  ScriptObject object;
  ASSERT_EQ(object.PivoConnect(kLoopback, kWideMac, nullptr), 0);
  auto paused = Pause(object);
  EXPECT_EQ(SendReport(0x7F000002, ReportFor(object, AgentMac{})), kHoldvaneRefused);
  EXPECT_EQ(object.GetState(), IP_OBJ_WAITING);
  EXPECT_EQ(SendReport(kLoopback, ReportFor(object, AgentMac{})), kHoldvaneTaken);
  EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_OK, std::wstring()));
}

// The real end-pause program on a terminal whose first card cannot be read
// sends no MAC; it reports from the address the terminal was paused at.
TEST_F(HandOverTest, HoldvaneThatLearntNoMacEndsThePauseFromTheTerminalsAddress) {
  NameFirstCard(L"hvnocard0");
  const auto agent = StartAgent("3", "XP", "0010A412ABCD");
  ScriptObject object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  ASSERT_EQ(object.WritePauseIni(), 0);
  auto paused = Pause(object);

  const HoldvaneRun run = RunHoldvane({"/S=127.0.0.1", "/V"}, HoldvaneListenerPort());
  EXPECT_NE(run.output.find("[Error]"), std::string::npos) << "it learnt no MAC: " << run.output;
  const std::wstring outcome = PauseValue(L"HOLDVANE", L"10");
  // A refused report leaves the pause waiting: the test ends it.
  if (outcome != L"Server processed this request.") object.ShutDown();
  EXPECT_EQ(outcome, L"Server processed this request.");
  EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_OK, std::wstring()));
}

TEST_F(HandOverTest, ShutdownEndsTheWait) {
  const auto agent = StartAgent("3", "XP");
  ScriptObject object;
  ASSERT_EQ(object.PivoConnect(kLoopback, kWideMac, nullptr), 0);
  auto paused = Pause(object);
  object.ShutDown();
  EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_FAILED, std::wstring(kPauseShutdownText)));
  EXPECT_EQ(object.GetState(), IP_OBJ_IDLE);
}

TEST_F(HandOverTest, ListenerAnswersWhatNoWaitingObjectAskedFor) {
  const ScriptObject idle;
  // An idle object and an unknown thread: refused, and the connection stays
  // open for another packet.
  const net::Socket socket = net::make_tcp_socket();
  ASSERT_TRUE(net::connect_tcp(socket, kLoopback, HoldvaneListenerPort(), net::Milliseconds(10000), nullptr).ok());
  std::vector<std::uint8_t> reply(kHoldvaneReplySize);
  for (const std::int32_t thread : {static_cast<std::int32_t>(idle.GetOwnerThreadId()), 1}) {
    HOLDVANE_PACKET report;
    report.threadId = thread;
    ASSERT_TRUE(net::send_all(socket, EncodeHoldvanePacket(report), net::Milliseconds(10000), nullptr).ok());
    ASSERT_TRUE(net::receive_exactly(socket, reply, net::Milliseconds(10000), nullptr).ok());
    EXPECT_EQ(DecodeHoldvaneReplyStatus(reply), kHoldvaneRefused) << thread;
  }

  // Another command: status 5300, and the server closes the connection.
  const net::Socket other = net::make_tcp_socket();
  ASSERT_TRUE(net::connect_tcp(other, kLoopback, HoldvaneListenerPort(), net::Milliseconds(10000), nullptr).ok());
  AGENT_PACKET packet;
  packet.command = 17;
  ASSERT_TRUE(net::send_all(other, EncodeAgentPacket(packet, AgentLayout::version3), net::Milliseconds(10000), nullptr).ok());
  ASSERT_TRUE(net::receive_exactly(other, reply, net::Milliseconds(10000), nullptr).ok());
  EXPECT_EQ(DecodeHoldvaneReplyStatus(reply), kHoldvaneNotAReport);
  EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 16, reply.begin() + 20),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x03}));
  std::uint8_t more[8];
  EXPECT_EQ(net::receive_some(other, more, net::Milliseconds(10000), nullptr).status, net::IoStatus::closed);

  // A connection that ends within a packet is counted and closed.
  const std::uint64_t incompleteBefore = HoldvaneIncompletePackets();
  {
    const net::Socket cut = net::make_tcp_socket();
    ASSERT_TRUE(net::connect_tcp(cut, kLoopback, HoldvaneListenerPort(), net::Milliseconds(10000), nullptr).ok());
    const std::vector<std::uint8_t> start(100, 0x12);
    ASSERT_TRUE(net::send_all(cut, start, net::Milliseconds(10000), nullptr).ok());
  }
  EXPECT_TRUE(Eventually([&] { return HoldvaneIncompletePackets() == incompleteBefore + 1; }));
}

TEST_F(HandOverTest, WaitsThatCannotBegin) {
  ScriptObject object;
  wchar_t message[64] = {};
  EXPECT_EQ(object.PivoPauseScript(10, message, 64), PAUSE_SCRIPT_FAILED);
  EXPECT_STREQ(message, kPauseNotConnectedText);
  EXPECT_EQ(object.WritePauseIni(), -1);
  EXPECT_EQ(object.DeletePauseIni(), -1);
  EXPECT_EQ(object.SetupHoldvane(), SETUP_HOLDVANE_NOT_CONNECTED);

  EXPECT_EQ(object.WaitHoldvane(0), WAIT_HOLDVANE_TIMED_OUT);
  ASSERT_TRUE(object.SetState(IP_OBJ_WAITING, IP_OBJ_IDLE));
  EXPECT_EQ(object.WaitHoldvane(5), WAIT_HOLDVANE_NOT_IDLE);
  ASSERT_TRUE(object.SetState(IP_OBJ_IDLE, IP_OBJ_WAITING));

  const auto agent = StartAgent("3", "XP");
  ASSERT_EQ(object.PivoConnect(kLoopback, kWideMac, nullptr), 0);
  wchar_t shortMessage[6] = {};
  EXPECT_EQ(object.PivoPauseScript(0, shortMessage, 6), PAUSE_SCRIPT_FAILED);
  EXPECT_STREQ(shortMessage, L"Never") << "cut to the message size";
}

TEST_F(HandOverTest, PauseFileFollowsTheOsKind) {
  struct Case {
    const char* version;
    const char* os;
    const char* file;  // on the terminal's disk
    int setup;
  };
  const Case cases[] = {
      {"2", "CE", "pause.ini", SETUP_HOLDVANE_NO_PROGRAM},
      {"3", "NW", "pause.ini", SETUP_HOLDVANE_NO_AGENT_FOLDER},
      {"3", "XP", "pause.ini", SETUP_HOLDVANE_SEND_FAILED},  // the agent's path is read; no FTP server here
      {"3", "LX", "etc/pause.ini", SETUP_HOLDVANE_SEND_FAILED},  // no program source for Unix-like terminals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + c.os);
    fs::create_directories(m_disk / "etc");
    const auto agent = StartAgent(c.version, c.os);
    ScriptObject object;
    ASSERT_EQ(object.PivoConnect(kLoopback, kWideMac, nullptr), 0);
    EXPECT_EQ(object.SetupHoldvane(), c.setup);
    EXPECT_TRUE(fs::exists(m_disk / c.file));
    EXPECT_EQ(object.DeletePauseIni(), 0);
    EXPECT_FALSE(fs::exists(m_disk / c.file));
  }
}

}  // namespace
