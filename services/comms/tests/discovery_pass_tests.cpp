// The DiscoverClients action's range walk against the real terminal agent
// on loopback, and the service's subnet list, on each database engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/registry_access.h"
#include "platform/registry/registry.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "testing/comms/comms_test_support.h"
#include "services/ipclient/brantock_globals.h"
#include "testing/agent/agent_process.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a master share folder, matching global-share and repository settings, and a short
// connect timeout for the range walk.
class DiscoveryPassTest : public CommsDbTest {
 protected:
  void SetUp() override {
    CommsDbTest::SetUp();
    if (HasFatalFailure()) return;
    m_share = root.path() / "shares" / "rep";
    fs::create_directories(m_share);
    SetGlobalShare(L"\\\\localhost\\rep");
    InsertMasterAndParameters(L"\\\\localhost\\rep\\", L"dom\\user", L"pw");
    // A 500 timeout keeps each address that does not answer from holding up the walk for long.
    Execute(L"UPDATE PARAMTR SET IPWALKTIMEOUT = 500, DEFIMAGE = 0");
  }

  void StartAgent() {
    const fs::path disk = root.path() / "disk";
    fs::create_directories(disk);
    agent.emplace(std::vector<std::string>{"--mac", "0010A412ABCD", "--vendor", "17", "--os", "XP", "--version", "3",
                                           "--root", disk.string()});
    SetAgentPort(agent->Port());
  }

  // The selection file is written in binary mode so that "\r\n" endings reach the parser
  // unchanged.
  void Select(const std::string& text) { std::ofstream(m_share / "selectedips.txt", std::ios::binary) << text; }

  fs::path m_share;
  std::optional<AgentProcess> agent;
};

TEST_P(DiscoveryPassTest, RangeWalkFindsTheAgentAndPassesOverThisComputer) {
  StartAgent();
  // A reversed range is walked upwards; 127.0.0.1 is this computer's.
  Select("127.0.0.2,127.0.0.1\r\n");
  // Requesting a pause before the action lets the test see the action set it back to running.
  ASSERT_TRUE(SetPauseState(SCRIPTS_PAUSE_REQUESTED));
  DiscoverClients(OpenHandle(), L"0", L"0");

  EXPECT_TRUE(window.Logged("Range Walking Starting IP: 127.0.0.2"));
  EXPECT_TRUE(window.Logged("Address is local to Tolmira Service: 127.0.0.1"));
  EXPECT_TRUE(window.Logged("Attempting IP Connect On: 127.0.0.2"));
  EXPECT_FALSE(window.Logged("Attempting IP Connect On: 127.0.0.1"));
  tag_CLIENTINFO client{};
  EXPECT_NE(DB_GetClientInfo(OpenHandle(), L"0010A412ABCD", &client), 0);
  EXPECT_EQ(std::wstring(client.IPADDR), L"127.0.0.2");
  // The action ends a script pause; the management library stays unused and
  // its registry value is created.
  EXPECT_EQ(GetPauseState(), SCRIPTS_RUNNING);
  // The 7 is preset so that a read that leaves the variable untouched does not pass as 0.
  DWORD useMgt = 7;
  EXPECT_TRUE(ReadRegDword(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"UseMGT", useMgt));
  EXPECT_EQ(useMgt, 0u);
}

TEST_P(DiscoveryPassTest, RangeWalkWithoutSelectionEndsWithItsMessage) {
  // No selectedips.txt was written, so the walk has no ranges and ends with both messages.
  DiscoverClients(OpenHandle(), L"", L"0");
  EXPECT_TRUE(window.Logged("Selectedips.txt not found - no disovery selection specified"));
  EXPECT_TRUE(window.Logged("Exception In IPRangeWalk IP Range Selected - No Ranges Found"));
}

TEST_P(DiscoveryPassTest, AddressThatAnswersNothingIsReported) {
  // A port where nothing listens: the connection is refused at once.
  SetAgentPort(1);
  Select("127.0.0.3,127.0.0.3");
  IPRangeWalk(OpenHandle(), ParseRangeLines("127.0.0.3,127.0.0.3"));
  // 10061 is the Winsock code for a refused connection.
  EXPECT_TRUE(window.Logged("No Connect - Sock: 10061"));
}

TEST_P(DiscoveryPassTest, SubnetListFollowsTableSubnet) {
  const long db = OpenHandle();
  ASSERT_TRUE(RebuildSubnetList(db));
  // The array ends with a null entry, so an empty SUBNET table gives null at index 0.
  EXPECT_EQ(GetSubnetArray()[0], nullptr);
  InsertRow(L"SUBNET", {{L"SUBNET", L"10.0.0.255"}, {L"SUBNETMASK", L"255.255.255.0"}});
  InsertRow(L"SUBNET", {{L"SUBNET", L"10.1.255.255"}, {L"SUBNETMASK", L"255.255.0.0"}});
  ASSERT_TRUE(RebuildSubnetList(db));
  const wchar_t* const* array = GetSubnetArray();
  ASSERT_NE(array[0], nullptr);
  ASSERT_NE(array[1], nullptr);
  // Two rows give two entries followed by the null that ends the array.
  EXPECT_EQ(array[2], nullptr);
  EXPECT_EQ(CopySubnetList().size(), 2u);
  EXPECT_TRUE(window.Logged("Count of subnets in database: 2"));
}

TOLMIRA_DB_TEST_SUITE(DiscoveryPassTest);

}  // namespace
