// Discovery and Wake-on-LAN by real broadcast, inside a network namespace
// of the test's own: a veth pair carries 10.9.0.0/24, and an agent on every
// local address of the namespace answers. Nothing leaves the namespace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/address.h"
#include "testing/netns/network_namespace.h"
#include "platform/net/socket/udp.h"
#include "protocol/agent/discovery_datagram.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/discovery/target_list.h"
#include "testing/agent/fake_discovery_agent.h"
#include "testing/process/eventually.h"
#include "services/ipclient/discovery/wake_on_lan.h"

namespace {

using tolmira::testing::Eventually;
namespace net = tolmira::net;

// The address the constructor gives v0. The discovery requests and the agent's replies are
// expected to carry it.
constexpr std::uint32_t kServer = 0x0A090002;  // 10.9.0.2
// A null-terminated list holding the one broadcast address of the /24.
const wchar_t* const kBroadcasts[] = {L"10.9.0.255", nullptr};

class BroadcastTest : public ::testing::Test {
 protected:
  BroadcastTest() {
    for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
             {"link", "add", "v0", "type", "veth", "peer", "name", "v1"},
             {"addr", "add", "10.9.0.2/24", "brd", "+", "dev", "v0"},
             {"link", "set", "v0", "up"},
             {"link", "set", "v1", "up"},
         }) {
      std::vector<std::string> command{"/usr/sbin/ip"};
      command.insert(command.end(), argv.begin(), argv.end());
      // Each command runs /usr/sbin/ip inside the namespace.
      m_namespace.run(command);
    }
  }

  net::testing::NetworkNamespace m_namespace;
};

TEST_F(BroadcastTest, AgentsAnswerBroadcastRequestsAndMagicPackets) {
  struct Outcome {
    int discover = -1;
    std::uint32_t listed = 0;
    std::uint32_t found = 0;
    std::vector<DISCOVERY_REQUEST> requests;
    std::size_t magicPackets = 0;
  };
  // All network work runs inside the namespace, and the collected outcome is checked outside it.
  const Outcome outcome = m_namespace.inside([] {
    Outcome result;
    FakeDiscoveryAgent agent(net::kAnyAddress, AnswerAs("0010A412ABCD", "TERM8", 17));
    net::UdpSocket wakeReceiver;
    EXPECT_EQ(wakeReceiver.bind(net::kAnyAddress, 0), 0);
    // Binding to port 0 takes a free port, and magic packets are sent to it so that they can be
    // counted here.
    SetWakeOnLanPort(wakeReceiver.port());
    EXPECT_TRUE(StartAgentDiscovery());

    // The requests name the server by its interface address.
    result.discover = PivoDiscover(kBroadcasts);
    // Replies arrive asynchronously, so this polls until the reply has put the MAC into the target
    // list.
    Eventually([] { return PivoDiscoverByMac(L"0010A412ABCD", nullptr) != 0; });
    result.listed = PivoDiscoverByMac(L"0010A412ABCD", nullptr);
    // A search for a terminal that is not listed asks by broadcast.
    ClearTargetList();
    // With the list cleared, the name search cannot be answered from it and must broadcast.
    result.found = PivoDiscoverByName(L"TERM8", kBroadcasts);
    result.requests = agent.Requests();

    // Two retries are expected to produce the two magic packets checked at the end.
    SetWOL_Retries(2);
    PivoWakeClient(L"0010A412ABCD", kBroadcasts, false);
    std::vector<std::uint8_t> buffer(200);
    while (wakeReceiver.receive_from(buffer, net::Milliseconds(0), nullptr).result.ok()) ++result.magicPackets;
    StopAgentDiscovery();
    return result;
  });
  EXPECT_EQ(outcome.discover, 0);
  EXPECT_EQ(outcome.listed, kServer) << "the agent answered from the server's own address";
  EXPECT_EQ(outcome.found, kServer);
  ASSERT_FALSE(outcome.requests.empty());
  EXPECT_EQ(outcome.requests.front().serverAddress, kServer);
  EXPECT_EQ(outcome.magicPackets, 2u);
}

}  // namespace
