// The end-pause hand-over on loopback: a PV_IP_Obj connected to the real
// terminal agent pauses its script, the listener of the library takes the
// report of the real Holdvane program, and the listener's checks refuse
// what no waiting object asked for. On loopback the terminal's network card
// is lo, whose hardware address is all zeros: the agent answers with that
// MAC, as a terminal answers with its card's, and Holdvane reports it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "protocol/agent/holdvane_packet.h"
#include "services/common/service_log.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/script/script_pause.h"
#include "testing/agent/agent_process.h"
#include "testing/agent/fake_discovery_agent.h"
#include "testing/process/eventually.h"
#include "testing/agent/holdvane_process.h"
#include "testing/service_log_waiter.h"
#include "testing/temp_root.h"

namespace {

using tolmira::testing::Eventually;
namespace fs = std::filesystem;
namespace net = tolmira::net;
using net::kLoopback;

constexpr const char* kMac = "000000000000";
constexpr const wchar_t* kWideMac = L"000000000000";
constexpr long kPauseSeconds = 120;

// An object with the client record that a script run gives it.
class ScriptObject : public PV_IP_Obj {
 public:
  ScriptObject() { m_clientInfo = &m_client; }
  const AGENT_PACKET& Packet() const { return m_packet; }

 private:
  tag_CLIENTINFO m_client{};
};

// A platform root whose drive C: is the terminal's disk, so that the agent
// and Holdvane see the same pause file; the listener on a free port.
class HandOverTest : public ::testing::Test {
 protected:
  HandOverTest() : m_disk(m_root.path() / "drives" / "c") {
    fs::create_directories(m_disk);
    tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE,
                                    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1",
                                    L"ServiceName", L"lo");
    SetHoldvaneListenerPort(0);
    EXPECT_TRUE(StartHoldvaneListener());
  }
  ~HandOverTest() override { StopHoldvaneListener(); }

  std::unique_ptr<AgentProcess> StartAgent(const char* version, const char* os) {
    auto agent = std::make_unique<AgentProcess>(
        std::vector<std::string>{"--mac", kMac, "--vendor", "17", "--os", os, "--version", version, "--root", m_disk.string()});
    SetAgentPort(agent->Port());
    return agent;
  }

  // Runs PivoPauseScript on another thread once the object is connected;
  // returns when the object waits.
  std::future<std::pair<int, std::wstring>> Pause(ScriptObject& object) {
    auto result = std::async(std::launch::async, [&object] {
      wchar_t message[64] = {};
      const int code = object.PivoPauseScript(kPauseSeconds, message, 64);
      return std::make_pair(code, std::wstring(message));
    });
    EXPECT_TRUE(Eventually([&object] { return object.GetState() == IP_OBJ_WAITING; }));
    return result;
  }

  std::wstring PauseValue(const wchar_t* section, const wchar_t* key) const {
    return tolmira::profile::read_string((m_disk / "pause.ini").wstring(), section, key);
  }
  void SetTerminalStatus(const std::string& errorType, const std::string& message) {
    std::ofstream(m_disk / "pause.ini", std::ios::app) << "[STATUS]\nERRORTYPE=" << errorType << "\nERRMSG=" << message << "\n";
  }

  // A report sent over a connection of its own from `source`; the status of
  // the reply.
  static std::optional<std::int32_t> SendReport(std::uint32_t source, const AGENT_PACKET& packet) {
    const net::Socket socket = net::make_tcp_socket();
    const sockaddr_in local = net::make_sockaddr(source, 0);
    if (::bind(socket.native(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return std::nullopt;
    if (!net::connect_tcp(socket, kLoopback, HoldvaneListenerPort(), net::Milliseconds(10000), nullptr).ok()) {
      return std::nullopt;
    }
    net::send_all(socket, EncodeAgentPacket(packet, AgentLayout::version3), net::Milliseconds(10000), nullptr);
    std::vector<std::uint8_t> reply(kHoldvaneReplySize);
    const net::IoResult got = net::receive_exactly(socket, reply, net::Milliseconds(10000), nullptr);
    if (!got.ok()) return std::nullopt;
    return DecodeHoldvaneReplyStatus(reply);
  }

  static AGENT_PACKET ReportFor(const PV_IP_Obj& object) {
    HOLDVANE_PACKET report;
    report.threadId = static_cast<std::int32_t>(object.GetOwnerThreadId());
    return HoldvaneAgentPacket(report);
  }

  tolmira::testing::TempRoot m_root;
  fs::path m_disk;
};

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

// The terminal may come back from its restart with another address: a
// report is taken by the MAC it names, from whatever address it comes, and
// one that names another terminal is refused and logged.
TEST_F(HandOverTest, AReportEndsThePauseByTheTerminalsMacFromAnyAddress) {
  tolmira::testing::LogWaiter log(LOG_COMPONENT_CLIENT_COMMS);
  SetLogComponentId(LOG_COMPONENT_CLIENT_COMMS);
  SetLogHwnd(static_cast<tolmira::window::HWND>(log.handle()));
  const auto agent = StartAgent("3", "XP");
  ScriptObject object;
  ASSERT_EQ(object.PivoConnect(kLoopback, kWideMac, nullptr), 0);
  auto paused = Pause(object);

  AGENT_PACKET otherTerminal = ReportFor(object);
  otherTerminal.mac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};
  EXPECT_EQ(SendReport(kLoopback, otherTerminal), kHoldvaneRefused);
  EXPECT_EQ(object.GetState(), IP_OBJ_WAITING);
  EXPECT_TRUE(log.WaitFor("Holdvane: report for thread " + std::to_string(object.GetOwnerThreadId()) +
                          " from 127.0.0.1 names MAC 0010A412ABCD, not the paused terminal's MAC 000000000000"));

  EXPECT_EQ(SendReport(0x7F000002, ReportFor(object)), kHoldvaneTaken);
  EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_OK, std::wstring()));
  EXPECT_EQ(object.GetState(), IP_OBJ_IDLE);
  SetLogHwnd(nullptr);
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
