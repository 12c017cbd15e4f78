// The discovery service through its managers: the range walk over
// simulated terminals on 127.0.0.x, its stop, the load of PreInit.Txt, the
// emptying of the tables, and the checks of the managers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "mgmt/service/discovery/Discovery.h"
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "testing/mgmt/hovlet_fixture.h"

namespace {

using hovlet_testing::Address;
using hovlet_testing::Mac;
using hovlet_testing::Range;

constexpr auto kDiscoveryWait = std::chrono::seconds(120);

class DiscoveryTest : public hovlet_testing::HovletTest {
 protected:
  DiscoveryTest() {
    // Long enough for a terminal's snmpd on a busy machine.
    SetIniValue("Misc", "AltDURSNMPTimeout", "1000");
    SetIniValue("Misc", "AltDURSNMPRetry", "0");
  }

  int Start(std::int16_t mode) { return Hovlet::StartDiscover_RPC(mode, &err_); }

  int Status() { return Hovlet::GetDiscoverStatus_RPC(&err_); }

  // The units that GetNextDiscover_RPC hands out, as MAC and address; then
  // its final result.
  std::vector<std::pair<MacAddress, std::uint32_t>> Collect(int* last = nullptr) {
    std::vector<std::pair<MacAddress, std::uint32_t>> units;
    MacAddress mac;
    std::uint32_t address = 0;
    std::int32_t time = -1;
    DiscoverBuffer buffer{};
    int result = 0;
    while ((result = Hovlet::GetNextDiscover_RPC(&mac, &address, &time, &buffer, 0, &err_)) == 1) {
      EXPECT_EQ(time, 0);
      units.emplace_back(mac, address);
    }
    if (last != nullptr) *last = result;
    return units;
  }

  // The address the service knows for the MAC, 0 for none.
  std::uint32_t Known(const char* mac) {
    std::uint32_t address = 0;
    std::int32_t time = 0;
    ErrorStruct err{};
    return Hovlet::MACtoIP_RPC(Mac(mac), &address, &time, &err) == 1 ? address : 0;
  }
};

TEST_F(DiscoveryTest, EveryManagerButTheStoreAsksForParametersFirst) {
  MacAddress mac{};
  std::uint32_t address = 0;
  std::int32_t time = 0;
  DiscoverBuffer buffer{};
  TrapEntry entry;
  TrapSearch search;
  const std::vector<int> results = {
      Start(1),
      Status(),
      Hovlet::MACtoIP_RPC(mac, &address, &time, &err_),
      Hovlet::GetNextDiscover_RPC(&mac, &address, &time, &buffer, 1, &err_),
      Hovlet::GetTrap_RPC(mac, &entry, &search, 1, &err_),
  };
  for (const int result : results) EXPECT_EQ(result, 0);
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 3000);
}

TEST_F(DiscoveryTest, AModeNeedsTheListsItWalks) {
  ASSERT_EQ(Store({}, {Range("127.0.0.250", "127.0.0.250")}), 1);
  for (const std::int16_t mode : {0, 2, 4, 6}) {
    err_ = {};
    EXPECT_EQ(Start(mode), 0) << mode;
    EXPECT_EQ(err_.code, 3001) << mode;
  }
  int last = 0;
  EXPECT_TRUE(Collect(&last).empty());
  EXPECT_EQ(last, 3);  // before any discovery
  EXPECT_EQ(Start(1), 1);
  ASSERT_TRUE(AwaitDiscovery(kDiscoveryWait));
  EXPECT_EQ(Status(), kDiscoveryFinished);
}

TEST_F(DiscoveryTest, TheRangeWalkFindsTheTerminalsOfItsRangesIncludingTheSecondFamily) {
  StartTermsim({{"127.0.0.253", "00A0C9000253", "KLX4100", {}},
                {"127.0.0.254", "00A0C9000254", "KLX4100", {}},
                {"127.0.1.0", "00A0C9000100", "KLX6100", {}},
                {"127.0.1.1", "00A0C9000101", "ZR5500", {}},
                {"127.0.1.2", "00A0C9000102", "KLX4100", {}},
                {"127.0.2.7", "00A0C9000207", "KLX4100", {}}});
  ASSERT_EQ(Store({}, {Range("127.0.0.254", "127.0.1.1"), Range("127.0.2.9", "127.0.2.5")}), 1);
  ASSERT_EQ(Start(1), 1);
  ASSERT_TRUE(AwaitDiscovery(kDiscoveryWait));
  EXPECT_EQ(Status(), kDiscoveryFinished);

  int last = 0;
  const auto units = Collect(&last);
  EXPECT_EQ(units, (std::vector<std::pair<MacAddress, std::uint32_t>>{
                       {Mac("00A0C9000100"), Address("127.0.1.0")},
                       {Mac("00A0C9000101"), Address("127.0.1.1")},
                       {Mac("00A0C9000254"), Address("127.0.0.254")}}));
  EXPECT_EQ(last, 3);
  EXPECT_EQ(Known("00A0C9000254"), Address("127.0.0.254"));
  EXPECT_EQ(Known("00A0C9000253"), 0u);  // before the range
  EXPECT_EQ(Known("00A0C9000102"), 0u);  // after it
  EXPECT_EQ(Known("00A0C9000207"), 0u);  // in a range whose end lies below its begin
}

TEST_F(DiscoveryTest, AStopDuringARangeWalkEndsTheWalkAtOnce) {
  SetIniValue("Misc", "ALTPingTimeout", "200");
  ASSERT_EQ(Store({}, {Range("127.1.0.0", "127.1.255.255")}), 1);  // hours of silent addresses
  ASSERT_EQ(Start(1), 1);
  MacAddress mac;
  std::uint32_t address = 0;
  while (GetNextDiscoveredUnit(&mac, &address) != 2) std::this_thread::yield();  // the walk has begun
  const auto asked = std::chrono::steady_clock::now();
  StopDiscovery();
  // The walk would take hours; a stop that waited for it would not return for
  // hours. The bound is loose so that a slow machine does not fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30));
  EXPECT_EQ(Status(), kDiscoveryFinished);
  EXPECT_EQ(GetNextDiscoveredUnit(&mac, &address), 3);
}

TEST_F(DiscoveryTest, PreInitEntriesArePreloadedWithoutReplacingAndLoadedByMode3) {
  WriteRepositoryFile("PreInit.Txt",
                      "00A0C9000001:10.0.0.1\r\n"
                      "not a pair\r\n"
                      "00A0C9000002 , 10.0.0.2\r\n"
                      "00A0C9000003:" + std::string(320, '9') + "\r\n"
                      "00A0C9000004:10.0.0.4");
  AddMacIpToTable(Mac("00A0C9000002"), Address("10.9.9.2"), 0);
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);  // preloads the file
  EXPECT_EQ(Known("00A0C9000001"), Address("10.0.0.1"));
  EXPECT_EQ(Known("00A0C9000002"), Address("10.9.9.2"));  // known already: kept
  EXPECT_EQ(Known("00A0C9000003"), 0u);
  EXPECT_EQ(Known("00A0C9000004"), Address("10.0.0.4"));

  ASSERT_EQ(Start(3), 1);
  ASSERT_TRUE(AwaitDiscovery(kDiscoveryWait));
  EXPECT_EQ(Known("00A0C9000002"), Address("10.0.0.2"));  // the load replaces
  const auto units = Collect();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].first, Mac("00A0C9000001"));
  EXPECT_EQ(units[2].first, Mac("00A0C9000004"));
}

TEST_F(DiscoveryTest, Mode7EmptiesTheTableAndTheQueue) {
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  BeginDiscoveryPass();
  AddMacIpToTable(Mac("00A0C9000001"), Address("10.0.0.1"), 0);
  EndDiscoveryPass();
  ASSERT_EQ(Start(7), 1);
  ASSERT_TRUE(AwaitDiscovery(kDiscoveryWait));
  EXPECT_EQ(Known("00A0C9000001"), 0u);
  err_ = {};
  std::uint32_t address = 0;
  std::int32_t time = 0;
  EXPECT_EQ(Hovlet::MACtoIP_RPC(Mac("00A0C9000001"), &address, &time, &err_), 0);
  EXPECT_EQ(err_.code, 3002);
  int last = 0;
  EXPECT_TRUE(Collect(&last).empty());
  EXPECT_EQ(last, 3);
}

}  // namespace
