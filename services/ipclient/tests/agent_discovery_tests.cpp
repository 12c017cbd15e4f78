// Discovery, the target list and Wake-on-LAN on loopback: the library's
// sockets talk to fake agents bound to addresses of 127.0.0.0/8, which
// stand for the subnets' broadcast addresses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/address.h"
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
using Kind = DISCOVERY_REPLY::Kind;

// Loopback addresses where the fake agents bind. They stand in for the subnets' broadcast
// addresses.
constexpr std::uint32_t kAgentA = 0x7F000002;  // 127.0.0.2
constexpr std::uint32_t kAgentB = 0x7F000003;  // 127.0.0.3
const wchar_t* const kOneBroadcast[] = {L"127.0.0.2", nullptr};
const wchar_t* const kTwoBroadcasts[] = {L"127.0.0.2", L"127.0.0.3", nullptr};
// An empty, null-terminated list, so searches use only the target list.
const wchar_t* const kNoBroadcasts[] = {nullptr};

class DiscoveryTest : public ::testing::Test {
 protected:
  // Requests carry the loopback address as the server address, as checked against net::kLoopback
  // below.
  DiscoveryTest() { SetDiscoveryLocalAddressOverride(net::kLoopback); }
  // Discovery is stopped after each test so the next test can start it on its own ports.
  ~DiscoveryTest() override { StopAgentDiscovery(); }

  // Started after the first fake agent, which chooses the request port.
  static void Start() { ASSERT_TRUE(StartAgentDiscovery()); }

  // Starting from -1 tells a count that was never written apart from an empty list.
  static int TargetCount() {
    int count = -1;
    PivoQueryTargets(&count);
    return count;
  }
};

TEST_F(DiscoveryTest, GeneralDiscoveryListsAgentsOfBothVersions) {
  FakeDiscoveryAgent version3(kAgentA, AnswerAs("0010A412ABCD", "TERM8", 17));
  FakeDiscoveryAgent version2(kAgentB, AnswerAs("0010A412ABCE", "TERM7", -1));
  Start();
  // This entry exists only to show that general discovery clears the list first.
  UpdateTargetList(L"00AABBCCDDEE", L"OLD", 5);

  EXPECT_EQ(PivoDiscover(kTwoBroadcasts), 0);
  // Replies are handled asynchronously, so the test polls until both agents are listed.
  ASSERT_TRUE(Eventually([] { return TargetCount() == 2; }));

  // Lookups ignore the case of the MAC and the name, and here are answered from the list without
  // broadcasts.
  EXPECT_EQ(PivoDiscoverByMac(L"0010a412abcd", kNoBroadcasts), kAgentA);
  EXPECT_EQ(PivoDiscoverByName(L"term7", kNoBroadcasts), kAgentB);
  EXPECT_EQ(PivoDiscoverByMac(L"00AABBCCDDEE", kNoBroadcasts), 0u) << "the list was emptied first";

  // Three rounds, each with the version-2 request first.
  const auto requests = version3.Requests();
  // Three rounds of two requests each: even indexes are the version-2 request, odd indexes the
  // version-3 one.
  ASSERT_EQ(requests.size(), 6u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].command, i % 2 == 0 ? kDiscoverAllV2 : kDiscoverAllV3);
    EXPECT_EQ(requests[i].serverAddress, net::kLoopback);
    EXPECT_EQ(requests[i].text, "");
  }
}

TEST_F(DiscoveryTest, SearchByMacOrNameAsksTheAgents) {
  FakeDiscoveryAgent agent(kAgentA, AnswerAs("0010A412ABCD", "TERM8", 17));
  Start();
  EXPECT_EQ(PivoDiscoverByMac(L"0010A412ABCD", kOneBroadcast), kAgentA);
  EXPECT_EQ(PivoDiscoverByName(L"TERM8", kOneBroadcast), kAgentA);
  const auto requests = agent.Requests();
  // At least four, because each search sends a version-2 request followed by a version-3 one,
  // carrying the MAC or name as text.
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests[0], (DISCOVERY_REQUEST{kDiscoverByMacV2, net::kLoopback, "0010A412ABCD"}));
  EXPECT_EQ(requests[1], (DISCOVERY_REQUEST{kDiscoverByMacV3, net::kLoopback, "0010A412ABCD"}));
  EXPECT_EQ(requests[2], (DISCOVERY_REQUEST{kDiscoverByNameV2, net::kLoopback, "TERM8"}));
  EXPECT_EQ(requests[3], (DISCOVERY_REQUEST{kDiscoverByNameV3, net::kLoopback, "TERM8"}));
}

// A listed address is used first; when it cannot be reached the terminal
// has moved: its entry goes and the search asks by broadcast. An address
// that a broadcast gave is not searched again.
TEST_F(DiscoveryTest, AListedAddressThatCannotBeReachedIsSearchedAnew) {
  struct Case {
    const char* what;
    std::uint32_t listed;       // 0: not in the list
    std::uint32_t reachable;    // the one address `reach` accepts
    ReachedByMac expected;
    std::vector<std::uint32_t> tried;
    bool broadcast;
  };
  // In "listed, moved", kAgentB is tried and refused, so its entry is dropped and a broadcast
  // finds the agent at kAgentA, which reach accepts. In "not listed, not reachable", the broadcast
  // gives kAgentA, reach refuses it, and it is not tried again.
  const std::vector<Case> cases{
      {"listed and reachable", kAgentB, kAgentB, {kAgentB, true}, {kAgentB}, false},
      {"listed, moved", kAgentB, kAgentA, {kAgentA, true}, {kAgentB, kAgentA}, true},
      {"not listed, not reachable", 0, kAgentB, {kAgentA, false}, {kAgentA}, true},
      {"listed, moved, not reachable", kAgentB, 0, {kAgentA, false}, {kAgentB, kAgentA}, true},
  };
  FakeDiscoveryAgent agent(kAgentA, AnswerAs("0010A412ABCD", "TERM8", 17));
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTargetList();
    if (c.listed != 0) UpdateTargetList(L"0010A412ABCD", L"TERM8", static_cast<int>(c.listed));
    const std::size_t requestsBefore = agent.Requests().size();
    std::vector<std::uint32_t> tried;
    const ReachedByMac found = DiscoverAndReachByMac(L"0010A412ABCD", kOneBroadcast, [&](std::uint32_t address) {
      tried.push_back(address);
      return address == c.reachable;
    });
    EXPECT_EQ(found.address, c.expected.address);
    EXPECT_EQ(found.reached, c.expected.reached);
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(agent.Requests().size() > requestsBefore, c.broadcast);
    // After a broadcast, the test expects no entry for the MAC. Otherwise the listed address
    // stays.
    const std::uint32_t stillListed = c.broadcast ? 0u : c.listed;
    EXPECT_EQ(PivoDiscoverByMac(L"0010A412ABCD", kNoBroadcasts), stillListed);
  }
}

TEST_F(DiscoveryTest, KnownTargetIsAnsweredWithoutAnyDatagram) {
  // A bound socket that never answers stands in for the agent, so any request that reaches it
  // could be seen.
  net::UdpSocket agent;
  ASSERT_EQ(agent.bind(kAgentA, 0), 0);
  SetDiscoveryPorts(agent.port(), 0);
  Start();
  UpdateTargetList(L"0010A412ABCD", L"TERM8", static_cast<int>(kAgentB));
  EXPECT_EQ(PivoDiscoverByMac(L"0010a412abcd", kOneBroadcast), kAgentB);
  EXPECT_EQ(PivoDiscoverByName(L"Term8", kOneBroadcast), kAgentB);
  std::vector<std::uint8_t> buffer(600);
  // A zero-timeout receive that times out shows that no datagram was sent.
  EXPECT_EQ(agent.receive_from(buffer, net::Milliseconds(0), nullptr).result.status, net::IoStatus::timeout);
}

TEST_F(DiscoveryTest, RepliesUpdateOneTargetPerMacAndUnreadableOnesAreCounted) {
  SetDiscoveryPorts(kDiscoveryRequestPort, 0);
  Start();
  const std::uint64_t malformedBefore = DiscoveryMalformedReplies();
  // Replies are sent straight to the library, so no fake agent is needed.
  SendReplyFrom(kAgentA, {Kind::target, kDiscoverReplyV3, "0010A412ABCD", "FIRST", 17});
  ASSERT_TRUE(Eventually([] { return TargetCount() == 1; }));
  // A version-2 reply with an 11-character MAC, and one cut short.
  SendDatagramFrom(kAgentA, EncodeDiscoveryReply({Kind::target, kDiscoverReplyV2, "0010A412ABC", "BAD", -1}));
  // The second datagram is cut short. It and the 11-character MAC reply should add exactly 2 to
  // the malformed counter.
  SendDatagramFrom(kAgentA, {0x8A, 0x02, 0x00, 0x00, 0x01});
  // The same MAC in lower case replaces the first entry instead of adding one, so the count stays
  // at 1.
  SendReplyFrom(kAgentB, {Kind::target, kDiscoverReplyV3, "0010a412abcd", "SECOND", 18});
  ASSERT_TRUE(Eventually([] { return PivoDiscoverByName(L"SECOND", kNoBroadcasts) == kAgentB; }));
  EXPECT_EQ(TargetCount(), 1);
  EXPECT_EQ(DiscoveryMalformedReplies() - malformedBefore, 2u);
}

TEST_F(DiscoveryTest, SearchesWithoutBroadcastsFindNothing) {
  SetDiscoveryPorts(kDiscoveryRequestPort, 0);
  Start();
  // A null or empty broadcast list finds nothing: PivoDiscover returns 0 and both searches return
  // address 0.
  EXPECT_EQ(PivoDiscover(nullptr), 0);
  EXPECT_EQ(PivoDiscoverByMac(L"0010A412ABCD", nullptr), 0u);
  EXPECT_EQ(PivoDiscoverByName(L"TERM8", kNoBroadcasts), 0u);
}

TEST(TargetList, ExportsItsRecords) {
  ClearTargetList();
  long count = -1;
  // With a null buffer, PivoGetAll returns 1 and only reports the count.
  EXPECT_EQ(PivoGetAll(nullptr, &count), 1);
  EXPECT_EQ(count, 0);
  st_items none[1];
  count = 0;
  EXPECT_EQ(PivoGetAll(none, &count), 1) << "empty list";
  unsigned long address = 0;
  unsigned long vendor = 0;
  wchar_t mac[16];
  wchar_t name[64];
  // Enumerating an empty list returns 1.
  EXPECT_EQ(PivoEnumerateTarget(0, mac, 16, name, 64, &address, &vendor), 1);

  UpdateTargetList(L"0010A412ABCD", L"TERM8", 0x0A090017);
  // UpdateTargetList leaves the vendor at -1, while AddOrUpdateTarget sets it to 17.
  AddOrUpdateTarget(L"0010A412ABCE", L"", 0x0A090018, 17);
  EXPECT_EQ(PivoGetAll(nullptr, &count), 1);
  EXPECT_EQ(count, 2);

  std::vector<st_items> items(2);
  count = 0;
  // With room for every record, PivoGetAll returns 0 and fills them in insertion order.
  EXPECT_EQ(PivoGetAll(items.data(), &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(items[0].MAC, L"0010A412ABCD");
  EXPECT_STREQ(items[0].name, L"TERM8");
  EXPECT_EQ(items[0].address, 0x0A090017u);
  EXPECT_EQ(items[0].vendorId, -1);
  EXPECT_STREQ(items[1].name, L"");
  EXPECT_EQ(items[1].vendorId, 17);

  struct Case {
    int index;
    int macSize;
    int nameSize;
    int result;
  };
  // Sizes count characters including the terminator. "TERM8" needs 6 and a MAC needs 13, so one
  // character less gives 4. Index 2 is past the two targets and gives 2.
  const Case cases[] = {
      {0, 13, 6, 0},   // the name and its terminator fit exactly
      {0, 13, 5, 4},   // a name buffer of exactly the name's length
      {0, 12, 6, 4},   // a MAC buffer without room for the terminator
      {1, 13, 1, 0},   // an empty name needs only its terminator
      {2, 13, 64, 2},  // no target at that index
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PivoEnumerateTarget(c.index, mac, c.macSize, name, c.nameSize, &address, &vendor), c.result)
        << c.index << " " << c.macSize << " " << c.nameSize;
  }
  ASSERT_EQ(PivoEnumerateTarget(1, mac, 16, name, 64, &address, &vendor), 0);
  EXPECT_STREQ(mac, L"0010A412ABCE");
  EXPECT_EQ(address, 0x0A090018u);
  EXPECT_EQ(vendor, 17u);
  EXPECT_EQ(PivoMaxStringLen(), 512);

  // A target is dropped only while it still holds the address that failed.
  EXPECT_FALSE(DropTargetAtAddress(L"0010a412abcd", 0x0A090099));
  // A drop succeeds only when the MAC still holds the given address. A repeated drop fails because
  // the entry is gone.
  EXPECT_TRUE(DropTargetAtAddress(L"0010a412abcd", 0x0A090017));
  EXPECT_FALSE(DropTargetAtAddress(L"0010a412abcd", 0x0A090017));
  EXPECT_EQ(PivoGetAll(nullptr, &count), 1);
  EXPECT_EQ(count, 1);
}

// Magic packets reach a receiver that stands for the broadcast address.
class WakeTest : public DiscoveryTest {
 protected:
  WakeTest() {
    // A receiver on a free port at kAgentA, with Wake-on-LAN packets aimed at that port.
    EXPECT_EQ(m_receiver.bind(kAgentA, 0), 0);
    SetWakeOnLanPort(m_receiver.port());
  }

  std::vector<std::vector<std::uint8_t>> Received() {
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::uint8_t> buffer(200);
    for (;;) {
      const net::Datagram datagram = m_receiver.receive_from(buffer, net::Milliseconds(0), nullptr);
      if (!datagram.result.ok()) return packets;
      // Only the received bytes are copied. The loop ends at the first receive that does not
      // succeed, which with a zero timeout means the queue is empty.
      packets.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(datagram.result.bytes));
    }
  }

  net::UdpSocket m_receiver;
};

TEST_F(WakeTest, RoundsWithoutRediscoverySendBackToBack) {
  SetDiscoveryPorts(kDiscoveryRequestPort, 0);
  Start();
  SetWOL_Retries(4);
  // Four retries without rediscovery give four identical packets, each equal to WakeOnLanPacket
  // for the MAC.
  EXPECT_EQ(PivoWakeClient(L"0010A412ABCD", kOneBroadcast, false), PIVO_WAKE_SENT);
  const auto packets = Received();
  ASSERT_EQ(packets.size(), 4u);
  for (const auto& packet : packets) EXPECT_EQ(packet, *WakeOnLanPacket("0010A412ABCD"));

  // An 11-character MAC still returns PIVO_WAKE_SENT, but nothing arrives.
  EXPECT_EQ(PivoWakeClient(L"0010A412ABC", kOneBroadcast, false), PIVO_WAKE_SENT);
  EXPECT_TRUE(Received().empty()) << "a MAC that is not 12 characters sends nothing";
  EXPECT_EQ(PivoWakeClient(L"0010A412ABCD", kNoBroadcasts, false), PIVO_WAKE_NO_BROADCASTS);
  // Without broadcasts, the result is PIVO_WAKE_NO_BROADCASTS, with or without rediscovery.
  EXPECT_EQ(PivoWakeClient(L"0010A412ABCD", nullptr, true), PIVO_WAKE_NO_BROADCASTS);
}

TEST_F(WakeTest, RediscoveryEndsTheRoundsWhenTheTerminalAnswers) {
  FakeDiscoveryAgent agent(kAgentA, AnswerAs("0010A412ABCD", "TERM8", 17));
  Start();
  SetWOL_Retries(4);
  // The agent answers after the first packet, so the rounds stop at one packet and the result is
  // PIVO_WAKE_FOUND.
  EXPECT_EQ(PivoWakeClient(L"0010A412ABCD", kOneBroadcast, true), PIVO_WAKE_FOUND);
  EXPECT_EQ(Received().size(), 1u);
}

}  // namespace
