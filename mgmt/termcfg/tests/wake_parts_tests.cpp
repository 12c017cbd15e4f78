// The parts of a wake-up that need no network: the magic packet, the
// subnet and range lists and the address walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mgmt/termcfg/wake/MagicPacket.h"
#include "mgmt/termcfg/wake/RangeWalk.h"
#include "mgmt/termcfg/wake/WakeTargets.h"
#include "platform/base/win_types.h"
#include "platform/net/address.h"

namespace {

using tolmira::net::parse_ipv4;

// Dotted text to the host-order number the wake code compares against; value() is taken unchecked,
// so only well-formed literals may be passed here.
std::uint32_t Ip(const char* dotted) { return parse_ipv4(dotted).value(); }

// 102 bytes are 6 sync bytes of 0xFF plus 16 copies of the 6-byte MAC, so byte i from 6 on is
// mac[(i - 6) % 6]: byte 13, for example, is mac[1].
TEST(WakeParts, MagicPacketIsSyncBytesThenTheMacSixteenTimes) {
  const unsigned char mac[6] = {0x00, 0xA0, 0xC9, 0x12, 0xAB, 0xFF};
  const MagicPacket packet = BuildMagicPacket(mac);
  ASSERT_EQ(packet.size(), 102u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(packet[i], 0xFF);
  for (std::size_t i = 6; i < packet.size(); ++i) EXPECT_EQ(packet[i], mac[(i - 6) % 6]) << i;
}

// A null list and a list holding only its null entry both give nothing, and a malformed entry is
// dropped without losing the entries around it.
TEST(WakeParts, ListsEndAtTheirNullEntryAndLeaveOutWhatIsNoAddress) {
  EXPECT_TRUE(SubnetAddresses(nullptr).empty());
  EXPECT_TRUE(AddressRanges(nullptr).empty());

  char first[] = "10.1.255.255";
  // Three parts only, so it is no dotted address and is left out while the entries on either side
  // of it are kept.
  char wrong[] = "10.2.255";
  char second[] = "10.3.0.255";
  char* subnets[] = {first, wrong, second, nullptr};
  EXPECT_EQ(SubnetAddresses(subnets), (std::vector<std::uint32_t>{Ip("10.1.255.255"), Ip("10.3.0.255")}));
  char* empty[] = {nullptr};
  EXPECT_TRUE(SubnetAddresses(empty).empty());

  // A text that fills its 16 characters has no terminator: it is read no
  // further than its field.
  IPRange full{};
  // Fifteen characters are copied, then a sixteenth overwrites where the terminator would be, so
  // begin reads as "192.168.100.2009" and cannot parse.
  std::copy_n("192.168.100.200", 15, full.begin);
  std::copy_n("192.168.100.255", 15, full.end);
  full.begin[15] = '9';
  IPRange plain{"10.0.0.250", "10.0.1.2"};
  // The begin parses but the end does not, and one bad end is enough to drop the whole range.
  IPRange broken{"10.0.0.1", "end"};
  IPRange* ranges[] = {&plain, &broken, &full, nullptr};
  const auto parsed = AddressRanges(ranges);
  ASSERT_EQ(parsed.size(), 1u) << "16 characters make no dotted address";
  EXPECT_EQ(parsed[0].begin, Ip("10.0.0.250"));
  EXPECT_EQ(parsed[0].end, Ip("10.0.1.2"));
}

TEST(WakeParts, RangesAreWalkedInAscendingOrderUpToTheirEnd) {
  const auto walk = [](const char* begin, const char* end) {
    std::vector<std::uint32_t> seen;
    EXPECT_TRUE(ForEachAddress({Ip(begin), Ip(end)}, [&](std::uint32_t a) {
      seen.push_back(a);
      return true;
    }));
    return seen;
  };
  const auto across = walk("10.0.0.250", "10.0.1.2");
  ASSERT_EQ(across.size(), 9u);
  EXPECT_EQ(across.front(), Ip("10.0.0.250"));
  EXPECT_EQ(across[5], Ip("10.0.0.255"));
  EXPECT_EQ(across[6], Ip("10.0.1.0"));
  EXPECT_EQ(across.back(), Ip("10.0.1.2"));
  // The loop condition fails at once: nothing is visited, yet ForEachAddress still returns true,
  // which the lambda checks.
  EXPECT_TRUE(walk("10.0.0.9", "10.0.0.1").empty()) << "an end below the begin";
  EXPECT_EQ(walk("255.255.255.254", "255.255.255.255"),
            (std::vector<std::uint32_t>{Ip("255.255.255.254"), Ip("255.255.255.255")}));
  EXPECT_EQ(walk("10.0.0.1", "10.0.0.1").size(), 1u);
}

TEST(WakeParts, WalkSkipsUnavailableAddressesAndStopsAtOtherFailures) {
  const std::vector<AddressRange> ranges{{Ip("10.0.0.1"), Ip("10.0.0.4")}, {Ip("10.0.9.1"), Ip("10.0.9.2")}};
  struct Case {
    const char* what;
    std::uint32_t failing;
    int code;
    int result;
    std::size_t sends;
  };
  // The two ranges hold six addresses. An unavailable address still counts as a send and the walk
  // goes on. WSAEACCES at the third address stops the walk after three sends and becomes the
  // result.
  const Case cases[] = {
      {"every send succeeds", 0, 0, 0, 6},
      {"an unavailable address is skipped", Ip("10.0.0.2"), WSAEADDRNOTAVAIL, 0, 6},
      {"another failure ends the walk", Ip("10.0.0.3"), WSAEACCES, WSAEACCES, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> sent;
    // The pause is 0 so that the test does not sleep between sends.
    const int result = WalkRanges(
        ranges,
        [&](std::uint32_t address) {
          sent.push_back(address);
          // Only the address equal to c.failing fails; in the first case that is 0, which neither
          // range contains.
          return address == c.failing ? c.code : 0;
        },
        std::chrono::milliseconds(0));
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(sent.size(), c.sends) << c.what;
  }
}

}  // namespace
