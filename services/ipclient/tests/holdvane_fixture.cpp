/*
 * Sets up the loopback world for the end-pause tests. The constructor creates the terminal's drive
 * folder, names lo as the first card, and starts the library's listener on a free port; the
 * destructor stops it. StartAgent runs an agent on that drive and makes it the library's agent
 * port. Pause runs the blocking PivoPauseScript elsewhere and returns once the object waits. The
 * remaining helpers read or append pause.ini, or reach the listener from a chosen loopback
 * address.
 */
#include "services/ipclient/tests/holdvane_fixture.h"

#include <fstream>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "protocol/agent/holdvane_packet.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/holdvane_connections.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "testing/process/eventually.h"

namespace fs = std::filesystem;
namespace net = tolmira::net;

namespace {

constexpr long kPauseSeconds = 120;
constexpr net::Milliseconds kExchangeTimeout{10000};

}  // namespace

// m_disk is built from m_root, so m_root must come first among the class's members, as it does.
HoldvaneFixture::HoldvaneFixture() : m_disk(m_root.path() / "drives" / "c") {
  fs::create_directories(m_disk);
  NameFirstCard(L"lo");
  SetHoldvaneListenerPort(0);
  SetHoldvanePacketTime(kHoldvanePacketTime);
  EXPECT_TRUE(StartHoldvaneListener());
}

HoldvaneFixture::~HoldvaneFixture() { StopHoldvaneListener(); }

void HoldvaneFixture::RestartListener(std::chrono::seconds packetTime) {
  // The new packet time is set while the listener is stopped, and the listener then starts again
  // with it.
  StopHoldvaneListener();
  SetHoldvanePacketTime(packetTime);
  EXPECT_TRUE(StartHoldvaneListener());
}

std::unique_ptr<AgentProcess> HoldvaneFixture::StartAgent(const char* version, const char* os, const char* mac) {
  auto agent = std::make_unique<AgentProcess>(std::vector<std::string>{
      "--mac", mac, "--vendor", "17", "--os", os, "--version", version, "--root", m_disk.string()});
  SetAgentPort(agent->Port());
  return agent;
}

std::future<std::pair<int, std::wstring>> HoldvaneFixture::Pause(HoldvaneScriptObject& object) {
  auto result = std::async(std::launch::async, [&object] {
    wchar_t message[64] = {};
    const int code = object.PivoPauseScript(kPauseSeconds, message, 64);
    return std::make_pair(code, std::wstring(message));
  });
  // The future is returned once the object reaches IP_OBJ_WAITING, so a report sent right after
  // Pause finds a waiting object. If that state never comes, the expectation fails but the future
  // is returned anyway.
  EXPECT_TRUE(tolmira::testing::Eventually([&object] { return object.GetState() == IP_OBJ_WAITING; }));
  return result;
}

void HoldvaneFixture::NameFirstCard(const wchar_t* card) {
  tolmira::registry::write_string(tolmira::registry::HKEY_LOCAL_MACHINE,
                                  L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1", L"ServiceName",
                                  card);
}

std::wstring HoldvaneFixture::PauseValue(const wchar_t* section, const wchar_t* key) const {
  return tolmira::profile::read_string((m_disk / "pause.ini").wstring(), section, key);
}

void HoldvaneFixture::SetTerminalStatus(const std::string& errorType, const std::string& message) {
  // This appends, so each call adds another STATUS section to the file.
  std::ofstream(m_disk / "pause.ini", std::ios::app) << "[STATUS]\nERRORTYPE=" << errorType << "\nERRMSG=" << message
                                                     << "\n";
}

net::Socket HoldvaneFixture::ConnectFrom(std::uint32_t source, net::Milliseconds timeout) {
  net::Socket socket = net::make_tcp_socket();
  const sockaddr_in local = net::make_sockaddr(source, 0);
  if (::bind(socket.native(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      !net::connect_tcp(socket, net::kLoopback, HoldvaneListenerPort(), timeout, nullptr).ok()) {
    return {};
  }
  return socket;
}

std::optional<std::int32_t> HoldvaneFixture::SendReport(std::uint32_t source, const AGENT_PACKET& packet) {
  const net::Socket socket = ConnectFrom(source, kExchangeTimeout);
  if (!socket.valid()) return std::nullopt;
  // The send's result is not checked here; a failed send shows up as a failed receive of the
  // reply.
  net::send_all(socket, EncodeAgentPacket(packet, AgentLayout::version3), kExchangeTimeout, nullptr);
  std::vector<std::uint8_t> reply(kHoldvaneReplySize);
  if (!net::receive_exactly(socket, reply, kExchangeTimeout, nullptr).ok()) return std::nullopt;
  return DecodeHoldvaneReplyStatus(reply);
}

AGENT_PACKET HoldvaneFixture::ReportFor(const PV_IP_Obj& object, const AgentMac& mac) {
  HOLDVANE_PACKET report;
  // The report names the paused object's owner thread id, the value written as PID in pause.ini.
  report.threadId = static_cast<std::int32_t>(object.GetOwnerThreadId());
  report.mac = mac;
  return HoldvaneAgentPacket(report);
}
