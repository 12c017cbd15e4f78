// The broadcast pass of the discovery, inside network namespaces of the
// tests' own: the probe as it goes out, the replies that count, simulated
// terminals that answer it, and a pass whose socket fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/service/discovery/Discovery.h"
#include "mgmt/service/discovery/DiscoveryPasses.h"
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "testing/mgmt/hovlet_fixture.h"
#include "platform/base/win_types.h"
#include "platform/net/address.h"
#include "platform/net/socket/udp.h"

namespace {

using hovlet_testing::Address;
using hovlet_testing::Mac;
using hovlet_testing::Range;
using tolmira::net::UdpSocket;
using tolmira::net::testing::NetworkNamespace;

constexpr auto kWait = std::chrono::seconds(30);
constexpr const char* kLoopbackBroadcast = "127.255.255.255";

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class BroadcastTest : public hovlet_testing::HovletTest {
 protected:
  BroadcastTest() {
    SetIniValue("Misc", "DSRetry", "1");
    SetIniValue("Misc", "DSTimeout2", "1000");
    SetIniValue("Misc", "AltDURSNMPTimeout", "200");
    SetIniValue("Misc", "AltDURSNMPRetry", "0");
  }

  // A UDP socket of the namespace bound to address:port (0: a free one).
  std::unique_ptr<UdpSocket> SocketInside(const char* address, std::uint16_t port = 0) {
    return netns_.inside([&] {
      auto socket = std::make_unique<UdpSocket>();
      EXPECT_EQ(socket->bind(*tolmira::net::parse_ipv4(address), port), 0);
      return socket;
    });
  }

  int StartInside(std::int16_t mode) {
    return netns_.inside([&] { return Hovlet::StartDiscover_RPC(mode, &err_); });
  }

  NetworkNamespace netns_;
};

TEST_F(BroadcastTest, TheProbeGoesOutWholeAndOnlyRepliesWithTheMagicCount) {
  const std::unique_ptr<UdpSocket> subnet = SocketInside(kLoopbackBroadcast);
  const std::unique_ptr<UdpSocket> impostor = SocketInside("127.0.0.5");
  const std::unique_ptr<UdpSocket> silentUnit = SocketInside("127.0.0.6");
  SetIniValue("PORTS", "PrivProtPORT", std::to_string(subnet->port()));
  init_.SNMPQRYTIMEOUT = 200;
  SetMode(1, 0);  // the debug log to the recorder

  DiscoveryPass pass;
  pass.parameters = InitCopy(init_, {kLoopbackBroadcast}, {});
  auto done = std::async(std::launch::async, [&] { return netns_.inside([&] { return DiscoverThreadBCast(pass); }); });

  std::vector<std::uint8_t> probe(64);
  const tolmira::net::Datagram received = subnet->receive_from(probe, kWait, nullptr);
  ASSERT_TRUE(received.result.ok());
  probe.resize(received.result.bytes);
  EXPECT_EQ(probe, (std::vector<std::uint8_t>{'P', 'r', 'y', 'x', 'y', 'r', 'P', 1, 1, 0, 0}));
  EXPECT_EQ(received.source, tolmira::net::kLoopback);

  ASSERT_EQ(impostor->send_to(received.source, received.source_port, Bytes("PryxyrQ\x01\x02")), 0);
  ASSERT_EQ(silentUnit->send_to(received.source, received.source_port, Bytes("PryxyrP")), 0);
  ASSERT_EQ(done.wait_for(kWait), std::future_status::ready);
  EXPECT_TRUE(done.get());

  const std::vector<std::string> log = TakeVisualTexts();
  const auto mentions = [&](const std::string& text) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  // The visual output shows each line end as blanks.
  EXPECT_TRUE(mentions("DiscoverThreadBCast: Get MAC Addr Failure: Not Sent To MAC IP Table:    MAC:     IP: 127.0.0.6"));
  EXPECT_FALSE(mentions("127.0.0.5"));
  EXPECT_TRUE(mentions("DiscoverThreadBCast: ***** End BCast Request *****"));
}

TEST_F(BroadcastTest, TerminalsAnsweringTheProbeBecomeNewUnits) {
  StartTermsim({{"127.0.0.2", "00A0C9000002", "KLX4100", {}}, {"127.0.0.3", "00A0C9000003", "KLX6100", {}}}, &netns_);
  SetIniValue("PORTS", "PrivProtPORT", std::to_string(sim_->probe_port()));
  ASSERT_EQ(Store({kLoopbackBroadcast}, {}), 1);
  ASSERT_EQ(StartInside(0), 1);
  ASSERT_TRUE(AwaitDiscovery(kWait));
  EXPECT_EQ(Hovlet::GetDiscoverStatus_RPC(&err_), kDiscoveryFinished);

  MacAddress mac;
  std::uint32_t address = 0;
  std::int32_t time = 0;
  DiscoverBuffer buffer{};
  ASSERT_EQ(Hovlet::GetNextDiscover_RPC(&mac, &address, &time, &buffer, 1, &err_), 1);
  EXPECT_EQ(mac, Mac("00A0C9000002"));
  EXPECT_EQ(address, Address("127.0.0.2"));
  ASSERT_EQ(Hovlet::GetNextDiscover_RPC(&mac, &address, &time, &buffer, 0, &err_), 1);
  EXPECT_EQ(mac, Mac("00A0C9000003"));
  EXPECT_EQ(Hovlet::GetNextDiscover_RPC(&mac, &address, &time, &buffer, 0, &err_), 3);
  EXPECT_EQ(sim_->counters("127.0.0.2")["probe_replies"], 1u);
}

TEST_F(BroadcastTest, ADiscoveryRunsFromTheMomentItsStartIsAccepted) {
  // Two subnets: the pass waits half a second after the first, so no
  // discovery can honestly be over by the time of a query right after its
  // start.
  StartTermsim({{"127.0.0.2", "00A0C9000002", "KLX4100", {}}, {"127.0.0.3", "00A0C9000003", "KLX4100", {}}}, &netns_);
  SetIniValue("PORTS", "PrivProtPORT", std::to_string(sim_->probe_port()));
  SetIniValue("Misc", "DSTimeout1", "500");
  SetIniValue("Misc", "DSTimeout2", "999");  // no wait after the last subnet
  ASSERT_EQ(Store({"127.0.0.2", "127.0.0.3"}, {}), 1);
  MacAddress mac;
  std::uint32_t address = 0;
  std::int32_t time = 0;
  DiscoverBuffer buffer{};
  for (std::uint64_t start = 1; start <= 100; ++start) {
    ASSERT_EQ(StartInside(0), 1);
    ASSERT_EQ(Hovlet::GetDiscoverStatus_RPC(&err_), kDiscoveryRunning) << "start " << start;
    const int next = Hovlet::GetNextDiscover_RPC(&mac, &address, &time, &buffer, 1, &err_);
    ASSERT_TRUE(next == 1 || next == 2) << "start " << start << ": " << next;
    ASSERT_TRUE(AwaitDiscovery(kWait));
  }
  // Each discovery sent its probe; the last ones may still be on their way.
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (sim_->counters("127.0.0.2")["probes"] < 100 && std::chrono::steady_clock::now() < deadline) {
  }
  EXPECT_EQ(sim_->counters("127.0.0.2")["probes"], 100u);
}

TEST_F(BroadcastTest, AFailedBroadcastLeavesState4AndTheRangeWalkStillRuns) {
  StartTermsim({{"127.0.0.2", "00A0C9000002", "KLX4100", {}}}, &netns_);
  SetMode(0, 1);  // error texts reach the records
  // The namespace has no route to this subnet.
  ASSERT_EQ(Store({"10.1.2.255"}, {Range("127.0.0.2", "127.0.0.2")}), 1);
  ASSERT_EQ(StartInside(2), 1);
  ASSERT_TRUE(AwaitDiscovery(kWait));

  ErrorStruct status{};
  EXPECT_EQ(Hovlet::GetDiscoverStatus_RPC(&status), kDiscoveryBroadcastFailed);
  EXPECT_EQ(status.type, 3);
  EXPECT_EQ(status.code, WSAENETUNREACH);
  EXPECT_STREQ(status.text, "SendToSocketError");
  std::uint32_t address = 0;
  std::int32_t time = 0;
  ASSERT_EQ(Hovlet::MACtoIP_RPC(Mac("00A0C9000002"), &address, &time, &err_), 1);
  EXPECT_EQ(address, Address("127.0.0.2"));
}

}  // namespace
