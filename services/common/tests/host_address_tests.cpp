/*
 * Tests the IPv4 helpers: resolving a name into a host-order address, checking whether a
 * network-order value is local, turning a host-order value into dotted text, and deriving the
 * broadcast address from an address and a mask. Each table test first sets its output to a marker
 * value. That lets it check that a failing call leaves the output as it was.
 */
#include "services/common/host_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "platform/net/local_address.h"
#include "platform/text/text.h"

namespace {

TEST(HostNameToIP, NamesResolveToTheirFirstIPv4Address) {
  struct Case {
    std::wstring_view name;
    int result;
    DWORD address;  // when resolved
  };
  const Case cases[] = {
      {L"localhost", kHostNameResolved, 0x7F000001},
      {L"127.0.0.1", kHostNameResolved, 0x7F000001},
      {L"10.1.2.3", kHostNameResolved, 0x0A010203},
      {L"::1", kHostNameNotIPv4, 0},
      {L"", kHostNameUnknown, 0},
      {L"no-such-host.invalid", kHostNameUnknown, 0},
  };
  for (const Case& c : cases) {
    DWORD out = 0xDEADBEEF;
    EXPECT_EQ(HostNameToIP(c.name, out), c.result) << tolmira::text::narrow(c.name);
    EXPECT_EQ(out, c.result == kHostNameResolved ? c.address : 0xDEADBEEF);
  }
}

TEST(IsLocalAddress, OnlyThisComputersAddressesAreLocal) {
  // IsLocalAddress takes network order, hence htonl; the machine's own address is checked only
  // when one can be found.
  EXPECT_TRUE(IsLocalAddress(htonl(0x7F000001)));
  if (const auto own = tolmira::net::local_ipv4_address()) {
    EXPECT_TRUE(IsLocalAddress(htonl(*own)));
  }
  EXPECT_FALSE(IsLocalAddress(htonl(0xC0000201)));  // 192.0.2.1, reserved for documentation
  EXPECT_FALSE(IsLocalAddress(0));
}

TEST(IPToText, HostOrderBecomesDottedText) {
  // 0xC0A80507 splits into the bytes C0, A8, 05 and 07, that is 192.168.5.7.
  EXPECT_EQ(IPToText(0xC0A80507), L"192.168.5.7");
  EXPECT_EQ(IPToText(0), L"0.0.0.0");
  EXPECT_EQ(IPToText(0xFFFFFFFF), L"255.255.255.255");
}

TEST(GetBroadcastAddress, SetsTheBitsOutsideTheMask) {
  struct Case {
    std::wstring_view ip;
    std::wstring_view mask;
    std::optional<std::wstring_view> broadcast;
  };
  const Case cases[] = {
      {L"192.168.5.7", L"255.255.255.0", L"192.168.5.255"},
      {L"10.1.2.3", L"255.0.0.0", L"10.255.255.255"},
      {L"172.16.200.9", L"255.255.240.0", L"172.16.207.255"},
      {L"192.168.5.7", L"255.255.255.255", L"192.168.5.7"},
      {L"192.168.5.7", L"0.0.0.0", std::nullopt},
      {L"0.0.0.0", L"255.255.255.0", std::nullopt},
      {L"192.168.5", L"255.255.255.0", std::nullopt},
      {L"192.168.5.7", L"", std::nullopt},
      {L"host.example", L"255.255.255.0", std::nullopt},
      {L"192.168.5.300", L"255.255.255.0", std::nullopt},
  };
  for (const Case& c : cases) {
    std::wstring out = L"untouched";
    EXPECT_EQ(GetBroadcastAddress(c.ip, c.mask, out), c.broadcast.has_value()) << tolmira::text::narrow(c.ip);
    EXPECT_EQ(out, c.broadcast.value_or(L"untouched"));
    std::wstring alias = L"untouched";
    // BroadcastAddress must give the same answer and the same output as GetBroadcastAddress.
    EXPECT_EQ(BroadcastAddress(c.ip, c.mask, alias), c.broadcast.has_value());
    EXPECT_EQ(alias, out);
  }
}

}  // namespace
