// The broadcast pass of the DiscoverClients action on loopback: a fake
// agent's discovery side answers the requests, the real terminal agent
// answers the client-information queries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/net/address.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "testing/comms/comms_test_support.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/brantock_globals.h"
#include "testing/agent/agent_process.h"
#include "testing/agent/fake_discovery_agent.h"

namespace {

namespace fs = std::filesystem;

// The fake agent answers discovery as this address, the one listed in selectedips.txt.
constexpr std::uint32_t kTerminal = 0x7F000002;  // 127.0.0.2
constexpr const char* kMac = "0010A412ABCD";

class BroadcastPassTest : public CommsDbTest {
 protected:
  void SetUp() override {
    CommsDbTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path share = root.path() / "shares" / "rep";
    fs::create_directories(share);
    // The global share and the master repository both name \\localhost\rep, whose folder is
    // created just above.
    SetGlobalShare(L"\\\\localhost\\rep");
    InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"dom\\user", L"pw");
    // Binary mode keeps the "\r\n" ending exactly as written.
    std::ofstream(share / "selectedips.txt", std::ios::binary) << "127.0.0.2\r\n";
    SetServiceDword(L"DiscoverPeriod", 1);
    // With loopback as the local address, the discovery requests stay on this host, where the fake
    // agent listens.
    SetDiscoveryLocalAddressOverride(tolmira::net::kLoopback);
    // The first fake agent of the process chooses free discovery ports.
    m_fake.emplace(kTerminal, AnswerAs(kMac, "TERM8", 17));
    ASSERT_TRUE(StartAgentDiscovery());
  }
  // Discovery is stopped before the fake agent is destroyed, and both go before the base
  // tear-down.
  void TearDown() override {
    StopAgentDiscovery();
    m_fake.reset();
    CommsDbTest::TearDown();
  }

  std::optional<FakeDiscoveryAgent> m_fake;
};

TEST_P(BroadcastPassTest, NewTerminalIsAddedAndQueried) {
  const fs::path disk = root.path() / "disk";
  fs::create_directories(disk);
  // The real agent has the same MAC as the fake one, so the client the broadcast found can be
  // queried through it.
  AgentProcess agent({"--mac", kMac, "--vendor", "17", "--os", "XP", "--version", "3", "--root", disk.string()});
  SetAgentPort(agent.Port());

  // "0" walks every answering terminal; the next test passes "NEW" to skip those already stored.
  DiscoverClients(OpenHandle(), L"0", L"1");
  EXPECT_TRUE(window.Logged("1 NON-MGT Clients Discovered Using UDP Broadcast"));
  EXPECT_TRUE(window.Logged("Agent Discovery: client 1 of 1, Pulling client info. for mac 0010A412ABCD"));
  EXPECT_TRUE(window.Logged("Discovery for mac 0010A412ABCD complete"));
  tag_CLIENTINFO client{};
  ASSERT_NE(DB_GetClientInfo(OpenHandle(), L"0010A412ABCD", &client), 0);
  EXPECT_EQ(std::wstring(client.IPADDR), L"127.0.0.2");
}

TEST_P(BroadcastPassTest, NewOnlyPassesOverKnownTerminals) {
  // The broadcast's MAC is already known under the name "known", which must survive because the
  // pass goes no further.
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"0010A412ABCD"}, {L"CLNAME", L"known"}});
  // A second stored row with another MAC still yields no new client.
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"0010A4000001"}});
  DiscoverClients(OpenHandle(), L"NEW", L"1");
  EXPECT_TRUE(window.Logged("0 New Clients Discovered"));
  EXPECT_FALSE(window.Logged("Pulling client info."));
  tag_CLIENTINFO client{};
  ASSERT_NE(DB_GetClientInfo(OpenHandle(), L"0010A412ABCD", &client), 0);
  EXPECT_EQ(std::wstring(client.CLNAME), L"known");
}

TOLMIRA_DB_TEST_SUITE(BroadcastPassTest);

}  // namespace
