// The real agent on loopback: which servers it serves, and how many at once.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <fstream>
#include <optional>
#include <span>
#include <thread>
#include <string>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/socket.h"
#include "platform/net/socket/tcp.h"
#include "platform/fs/files/fd_io.h"
#include "platform/registry/registry.h"
#include "protocol/agent/agent_codes.h"
#include "protocol/agent/agent_packet.h"
#include "terminal/agent/agent_options.h"
#include "terminal/agent/agent_server.h"
#include "testing/agent/agent_process.h"
#include "testing/process/child_process.h"
#include "testing/process/eventually.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace net = tolmira::net;

constexpr net::Milliseconds kWait{10000};

class AgentServerTest : public ::testing::Test {
 protected:
  AgentServerTest() { fs::create_directories(Disk()); }

  fs::path Disk() const { return temp.path() / "disk"; }

  std::vector<std::string> Options(std::initializer_list<std::string> more = {}) const {
    std::vector<std::string> options = {"--mac",     "0010A412ABCD", "--vendor", "17",  "--os",
                                        "XP",        "--version",    "3",        "--root", Disk().string()};
    options.insert(options.end(), more);
    return options;
  }

  tolmira::testing::TempRoot temp;
};

net::Socket Connect(std::uint16_t port) {
  net::Socket socket = net::make_tcp_socket();
  EXPECT_TRUE(net::connect_tcp(socket, net::kLoopback, port, kWait, nullptr).ok());
  return socket;
}

// The agent's answer to a version-3 handshake; none when the agent closes
// the connection without one.
std::optional<AGENT_PACKET> Handshake(const net::Socket& socket) {
  AGENT_PACKET hello;
  hello.command = AGENT_HANDSHAKE_EXECUTE;
  hello.version = kAgentProtocolVersion3;
  if (!net::send_all(socket, EncodeAgentPacket(hello, AgentLayout::version3), kWait, nullptr).ok()) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(kAgentPacketSize);
  if (!net::receive_exactly(socket, bytes, kWait, nullptr).ok()) return std::nullopt;
  return DecodeAgentPacket(bytes, AgentLayout::version3);
}

TEST_F(AgentServerTest, AnAgentWithoutAllowedServersDoesNotStart) {
  std::vector<std::string> arguments = {AgentBinary().string(), "--port", "0"};
  for (const std::string& option : Options()) arguments.push_back(option);
  tolmira::testing::ChildProcess agent(arguments);
  const auto status = agent.wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(tolmira::testing::exit_code(*status), 2);
}

// Whether the agent closes `socket` within the wait, after what it sent.
bool ClosedByAgent(const net::Socket& socket) {
  std::uint8_t bytes[kAgentPacketSize];
  net::IoStatus after = net::IoStatus::ok;
  while (after == net::IoStatus::ok) after = net::receive_some(socket, bytes, kWait, nullptr).status;
  return after == net::IoStatus::closed || after == net::IoStatus::error;
}

// The port held on every address, as the services hold the agents' port on
// their machine: the agent stops and names the ways out.
TEST_F(AgentServerTest, APortHeldOnEveryAddressIsNamedWithTheWayOut) {
  const net::TcpListener services(net::kAnyAddress, 0, 1);
  ASSERT_TRUE(services.valid());
  std::vector<std::string> arguments = {AgentBinary().string(), "--port", std::to_string(services.port()),
                                        "--address", "127.0.0.2", "--allow-server", "any"};
  for (const std::string& option : Options()) arguments.push_back(option);
  tolmira::testing::ChildProcess agent(arguments, {}, {.error_to_output = true});
  const auto output = agent.read_to_end(std::chrono::seconds(30));
  ASSERT_TRUE(output.has_value());
  EXPECT_NE(output->find("cannot listen on port " + std::to_string(services.port()) + ": Address already in use"),
            std::string::npos)
      << *output;
  EXPECT_NE(output->find("scripts/agent-netns.sh"), std::string::npos) << *output;
  const auto status = agent.wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(tolmira::testing::exit_code(*status), 1);
}

TEST_F(AgentServerTest, TheTerminalsConfigurationFileRefusesOtherServers) {
  std::ofstream(Disk() / kAgentConfigFile) << "[Agent]\r\nAllowServer=10.9.9.9, 10.9.9.10\r\n";
  AgentProcess agent(Options(), AgentServers::asConfigured);
  const net::Socket socket = Connect(agent.Port());
  const auto reply = Handshake(socket);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->command, AGENT_HANDSHAKE_EXECUTE);
  EXPECT_EQ(reply->status, AGENT_REFUSED);
  EXPECT_TRUE(ClosedByAgent(socket));
}

TEST_F(AgentServerTest, TheCommandLineDecidesBeforeTheFile) {
  std::ofstream(Disk() / kAgentConfigFile) << "[Agent]\r\nAllowServer=127.0.0.1\r\n";
  AgentProcess refusing(Options({"--allow-server", "10.9.9.9"}));
  const auto refused = Handshake(Connect(refusing.Port()));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, AGENT_REFUSED);

  AgentProcess serving(Options(), AgentServers::asConfigured);
  const auto served = Handshake(Connect(serving.Port()));
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->status, 0);
}

TEST_F(AgentServerTest, AnOpenAgentIsAnExplicitChoice) {
  AgentProcess agent(Options({"--allow-server", "any"}));
  const auto reply = Handshake(Connect(agent.Port()));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 0);
  EXPECT_EQ(reply->version, kAgentProtocolVersion3);
}

TEST_F(AgentServerTest, SessionsBeyondTheCapAreClosedAtOnce) {
  AgentProcess agent(Options());
  std::vector<net::Socket> sessions;
  for (std::size_t i = 0; i < kMaxAgentSessions; ++i) {
    sessions.push_back(Connect(agent.Port()));
    const auto reply = Handshake(sessions.back());
    ASSERT_TRUE(reply.has_value()) << "session " << i;
    EXPECT_EQ(reply->status, 0);
  }
  // One more is closed without an answer, however long it would wait.
  const net::Socket extra = Connect(agent.Port());
  EXPECT_FALSE(Handshake(extra).has_value());
  EXPECT_TRUE(ClosedByAgent(extra));

  // A session that ends frees its place.
  sessions.pop_back();
  bool served = false;
  for (int attempt = 0; attempt < 100 && !served; ++attempt) {
    const auto reply = Handshake(Connect(agent.Port()));
    served = reply.has_value() && reply->status == 0;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(served);
}

// A connection to the agent from `source`, a loopback address of this
// machine other than 127.0.0.1.
net::Socket ConnectFrom(std::uint32_t source, std::uint16_t port) {
  net::Socket socket = net::make_tcp_socket();
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(source);
  EXPECT_EQ(::bind(socket.native(), reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
  EXPECT_TRUE(net::connect_tcp(socket, net::kLoopback, port, kWait, nullptr).ok());
  return socket;
}

// A peer that is not allowed holds many connections, each with the start
// of a handshake: each is refused or closed within seconds, none takes a
// session, and the allowed server is served all the while (these
// connections once held every session for a minute).
TEST_F(AgentServerTest, ConnectionsOfAnAddressNotAllowedTakeNoSession) {
  AgentProcess agent(Options());
  constexpr std::uint32_t kHostile = 0x7F000002;  // 127.0.0.2
  const std::vector<std::uint8_t> halfHandshake(kAgentPacketSizeV2 / 2, 0);
  std::vector<net::Socket> hostile;
  for (int i = 0; i < 100; ++i) {
    hostile.push_back(ConnectFrom(kHostile, agent.Port()));
    net::send_all(hostile.back(), halfHandshake, kWait, nullptr);
  }
  const auto reply = Handshake(Connect(agent.Port()));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 0);
  for (std::size_t i = 0; i < hostile.size(); ++i) EXPECT_TRUE(ClosedByAgent(hostile[i])) << "connection " << i;
}

// An allowed peer that sends no handshake, or one that is refused and keeps
// its side open, is closed within seconds (the wait once lasted a minute).
TEST_F(AgentServerTest, SilentOrRefusedPeersAreClosedWithinSeconds) {
  AgentProcess agent(Options());
  const net::Socket silent = Connect(agent.Port());
  const net::Socket refused = Connect(agent.Port());
  AGENT_PACKET notAHandshake;
  notAHandshake.command = AGENT_MERGE_REGISTRY_FILE;
  ASSERT_TRUE(net::send_all(refused, EncodeAgentPacket(notAHandshake, AgentLayout::version2), kWait, nullptr).ok());
  std::vector<std::uint8_t> bytes(kAgentPacketSize);  // the agent answers in its own layout
  ASSERT_TRUE(net::receive_exactly(refused, bytes, kWait, nullptr).ok());
  EXPECT_EQ(DecodeAgentPacket(bytes, AgentLayout::version3)->status, AGENT_REFUSED);
  EXPECT_TRUE(ClosedByAgent(silent));
  EXPECT_TRUE(ClosedByAgent(refused));
}

// SIGTERM while a merge of a file of many values runs ends the agent: the
// merge is one write of the registry, done in seconds (it once wrote the
// registry once per value, and kept the agent running for hours on this
// file).
TEST_F(AgentServerTest, AStopEndsTheAgentDuringAMerge) {
  {
    std::ofstream file(Disk() / "big.reg", std::ios::binary);
    file << "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Big]\r\n";
    for (std::size_t size = 0; size < 1000000; size += 27) file << "\"v" << 1000000 + size << "\"=dword:0000002a\r\n";
  }
  AgentProcess agent(Options());
  const net::Socket socket = Connect(agent.Port());
  ASSERT_TRUE(Handshake(socket).has_value());
  // The agent opening the file tells that the merge has begun.
  const int opened = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(opened, 0);
  ASSERT_GE(::inotify_add_watch(opened, (Disk() / "big.reg").c_str(), IN_OPEN), 0);
  AGENT_PACKET merge;
  merge.command = AGENT_MERGE_REGISTRY_FILE;
  ASSERT_TRUE(SetPayloadTexts(merge, {"c:\\big.reg"}));
  ASSERT_TRUE(net::send_all(socket, EncodeAgentPacket(merge, AgentLayout::version3), kWait, nullptr).ok());
  pollfd event{opened, POLLIN, 0};
  EXPECT_EQ(::poll(&event, 1, static_cast<int>(kWait.count())), 1);
  ::close(opened);
  EXPECT_EQ(tolmira::testing::exit_code(agent.Stop(std::chrono::minutes(2))), 0);
}

// A stop that comes while a merge runs: the merge is finished and answered
// before the agent ends (an applied merge was once reported to nobody). The
// file is a pipe, which holds the merge until the stop has reached the
// sessions.
TEST_F(AgentServerTest, AMergeUnderWayWhenTheAgentStopsIsAnswered) {
  const fs::path pipe = Disk() / "slow.reg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  AgentProcess agent(Options());
  const net::Socket idle = Connect(agent.Port());
  ASSERT_TRUE(Handshake(idle).has_value());
  const net::Socket merging = Connect(agent.Port());
  ASSERT_TRUE(Handshake(merging).has_value());
  AGENT_PACKET merge;
  merge.command = AGENT_MERGE_REGISTRY_FILE;
  ASSERT_TRUE(SetPayloadTexts(merge, {"c:\\slow.reg"}));
  ASSERT_TRUE(net::send_all(merging, EncodeAgentPacket(merge, AgentLayout::version3), kWait, nullptr).ok());
  // The pipe opens for writing once the agent opens it to read.
  tolmira::fs::UniqueFd writer;
  ASSERT_TRUE(tolmira::testing::Eventually([&] {
    writer = tolmira::fs::UniqueFd(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    return writer.valid();
  }));
  auto stopped = std::async(std::launch::async, [&agent] { return agent.Stop(std::chrono::minutes(1)); });
  // The stop has reached the sessions once the idle one is closed.
  EXPECT_TRUE(ClosedByAgent(idle));
  ASSERT_EQ(::fcntl(writer.get(), F_SETFL, 0), 0);
  EXPECT_EQ(tolmira::fs::write_all(writer.get(), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Site]\r\n"
                                                 "\"Name\"=\"merged\"\r\n"),
            0);
  writer.close();

  std::vector<std::uint8_t> bytes(kAgentPacketSize);
  ASSERT_TRUE(net::receive_exactly(merging, bytes, kWait, nullptr).ok()) << "the merge was not answered";
  const auto reply = DecodeAgentPacket(bytes, AgentLayout::version3);
  EXPECT_EQ(reply->command, AGENT_MERGE_REGISTRY_FILE);
  EXPECT_EQ(reply->status, 0);
  EXPECT_TRUE(ClosedByAgent(merging));
  EXPECT_EQ(tolmira::testing::exit_code(stopped.get()), 0);
  const tolmira::testing::RootInUse terminal(Disk());
  std::wstring merged;
  EXPECT_EQ(tolmira::registry::read_string(tolmira::registry::HKEY_LOCAL_MACHINE, L"Software\\Site", L"Name", merged),
            ERROR_SUCCESS);
  EXPECT_EQ(merged, L"merged");
}

}  // namespace
