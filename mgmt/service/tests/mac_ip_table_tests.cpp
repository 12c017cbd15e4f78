// The address table and its queue of new units.
#include <gtest/gtest.h>

#include <vector>

#include "mgmt/service/discovery/MacIpTable.h"
#include "testing/mgmt/hovlet_fixture.h"

namespace {

using hovlet_testing::Address;
using hovlet_testing::Mac;

// Every test runs between InitMacIpTable in the constructor and TermMacIpTable in the destructor.
class MacIpTableTest : public ::testing::Test {
 protected:
  MacIpTableTest() { InitMacIpTable(); }
  ~MacIpTableTest() override { TermMacIpTable(); }

  // Drains the queue of new units by calling GetNextDiscoveredUnit until it returns anything but
  // 1, keeping the MACs in the order they were handed out and dropping the addresses.
  static std::vector<MacAddress> TakeQueue() {
    std::vector<MacAddress> macs;
    MacAddress mac;
    std::uint32_t address = 0;
    while (GetNextDiscoveredUnit(&mac, &address) == 1) macs.push_back(mac);
    return macs;
  }
};

// PreloadMacIp stores only for a MAC the table lacks (1, then 0, and the first address stays),
// while AddMacIpToTable replaces the address; a lookup fills in a positive time.
TEST_F(MacIpTableTest, AddReplacesAnAddressAndPreloadKeepsIt) {
  const MacAddress mac = Mac("00A0C9000001");
  std::uint32_t address = 0;
  std::int32_t time = 0;
  EXPECT_EQ(LookupMacIp(mac, &address, &time), 0);
  EXPECT_EQ(PreloadMacIp(mac, Address("10.0.0.1"), 0), 1);
  EXPECT_EQ(PreloadMacIp(mac, Address("10.0.0.2"), 0), 0);
  ASSERT_EQ(LookupMacIp(mac, &address, &time), 1);
  EXPECT_EQ(address, Address("10.0.0.1"));
  EXPECT_GT(time, 0);
  EXPECT_EQ(AddMacIpToTable(mac, Address("10.0.0.3"), 0), 1);
  ASSERT_EQ(LookupMacIp(mac, &address, &time), 1);
  EXPECT_EQ(address, Address("10.0.0.3"));
}

// The test expects these return codes: 3 when no discovery pass runs, 2 while a pass runs with an
// empty queue, and 1 when a unit is handed out; only units added during a pass are queued, whether
// added or preloaded.
TEST_F(MacIpTableTest, UnitsAreQueuedOnlyWhileAPassRunsAndComeOutInMacOrder) {
  MacAddress mac;
  std::uint32_t address = 0;
  EXPECT_EQ(GetNextDiscoveredUnit(&mac, &address), 3);
  AddMacIpToTable(Mac("000000000009"), Address("10.0.0.9"), 0);  // before the pass: not queued

  BeginDiscoveryPass();
  EXPECT_EQ(GetNextDiscoveredUnit(&mac, &address), 2);
  // 000000000010 is added twice but queued once; 800000000000 comes out after 7F0000000000, so the
  // MACs are ordered with their bytes compared unsigned.
  for (const char* text : {"800000000000", "000000000010", "7F0000000000", "000000000002", "000000000010"}) {
    AddMacIpToTable(Mac(text), Address("10.0.0.1"), 0);
  }
  PreloadMacIp(Mac("000000000003"), Address("10.0.0.3"), 0);
  EXPECT_EQ(TakeQueue(), (std::vector<MacAddress>{Mac("000000000002"), Mac("000000000003"), Mac("000000000010"),
                                                  Mac("7F0000000000"), Mac("800000000000")}));
  EXPECT_EQ(GetNextDiscoveredUnit(&mac, &address), 2);

  AddMacIpToTable(Mac("000000000020"), Address("10.0.0.20"), 0);
  BeginDiscoveryPass();  // a new pass empties the queue; the table keeps the unit
  EXPECT_EQ(GetNextDiscoveredUnit(&mac, &address), 2);
  // Ending the pass brings the code back to 3, while the unit added before the second pass stays
  // in the table.
  EndDiscoveryPass();
  EXPECT_EQ(GetNextDiscoveredUnit(&mac, &address), 3);
  std::int32_t time = 0;
  EXPECT_EQ(LookupMacIp(Mac("000000000020"), &address, &time), 1);
}

// Although a second Add replaces the table's address, the queue hands out the address from the
// first time the MAC was queued in the pass.
TEST_F(MacIpTableTest, TheFirstQueuedAddressOfAMacIsTheOneHandedOut) {
  BeginDiscoveryPass();
  AddMacIpToTable(Mac("000000000001"), Address("10.0.0.1"), 0);
  AddMacIpToTable(Mac("000000000001"), Address("10.0.0.2"), 0);
  MacAddress mac;
  std::uint32_t address = 0;
  ASSERT_EQ(GetNextDiscoveredUnit(&mac, &address), 1);
  EXPECT_EQ(address, Address("10.0.0.1"));
  EndDiscoveryPass();
}

// Clearing during a pass empties both table and queue but leaves the pass running (2, not 3);
// after TermMacIpTable every add, preload and lookup returns 0.
TEST_F(MacIpTableTest, ClearingEmptiesTableAndQueueAndTermStopsEntries) {
  BeginDiscoveryPass();
  AddMacIpToTable(Mac("000000000001"), Address("10.0.0.1"), 0);
  ClearMacIpTable();
  MacAddress mac;
  std::uint32_t address = 0;
  std::int32_t time = 0;
  EXPECT_EQ(GetNextDiscoveredUnit(&mac, &address), 2);
  EXPECT_EQ(LookupMacIp(Mac("000000000001"), &address, &time), 0);
  EndDiscoveryPass();

  TermMacIpTable();
  EXPECT_EQ(AddMacIpToTable(Mac("000000000001"), Address("10.0.0.1"), 0), 0);
  EXPECT_EQ(PreloadMacIp(Mac("000000000001"), Address("10.0.0.1"), 0), 0);
  EXPECT_EQ(LookupMacIp(Mac("000000000001"), &address, &time), 0);
}

}  // namespace
