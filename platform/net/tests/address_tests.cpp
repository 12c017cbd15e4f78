/*
 * Checks IPv4 parsing and formatting, byte-order conversion, and how this machine's own address
 * and host name are found. Parsing takes exactly four dot-separated decimal fields, each up to
 * 255, with no spaces or signs. Leading zeros are accepted within three digits.
 */
#include "platform/net/address.h"

#include <gtest/gtest.h>

#include "platform/net/local_address.h"

namespace tolmira::net {
namespace {

TEST(ParseIpv4, AcceptsOnlyFourDecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"127.0.0.1", 0x7F000001},
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xFFFFFFFF},
      {"192.168.001.010", 0xC0A8010A},
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"256.1.1.1", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1..3.4", std::nullopt},
      {"1.2.3.0004", std::nullopt},
      {"a.b.c.d", std::nullopt},
      {"-1.2.3.4", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_ipv4(c.text), c.expected) << c.text;
}

TEST(Ipv4Text, WritesMostSignificantByteFirst) {
  EXPECT_EQ(ipv4_text(0xC0A8010A), "192.168.1.10");
  EXPECT_EQ(ipv4_text(0), "0.0.0.0");
  EXPECT_EQ(to_host_order(to_network_order(0x01020304)), 0x01020304u);
  // sin_addr holds the address in network order, so the host-order value is converted before the
  // comparison.
  EXPECT_EQ(make_sockaddr(0x7F000001, 44955).sin_addr.s_addr, to_network_order(0x7F000001));
}

TEST(LocalAddress, AValidOverrideWins) {
  EXPECT_EQ(local_ipv4_address("10.1.2.3"), 0x0A010203u);
  EXPECT_EQ(local_ipv4_text("10.1.2.3"), "10.1.2.3");
}

TEST(LocalAddress, InterfaceAddressIsNeverLoopback) {
  // An invalid override is passed over like an empty one.
  for (const char* override_value : {"", "not an address"}) {
    const auto address = local_ipv4_address(override_value);
    if (address) {
      // Shifting by 24 keeps the most significant byte, the first dotted number, and 127 there
      // marks a loopback address.
      EXPECT_NE(*address >> 24, 127u);
    }
    // The text form must exist exactly when the numeric form does.
    EXPECT_EQ(address.has_value(), local_ipv4_text(override_value).has_value());
  }
}

TEST(LocalAddress, HostNameIsKnown) {
  const auto name = local_host_name();
  ASSERT_TRUE(name.has_value());
  EXPECT_FALSE(name->empty());
}

}  // namespace
}  // namespace tolmira::net
