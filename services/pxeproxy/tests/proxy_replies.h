#pragma once
// The addresses and menu the proxy's tests configure and the check of a reply's
// type, transaction, server and file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/pxeproxy/dhcp_packet.h"
#include "services/pxeproxy/tests/proxy_registry.h"

namespace dhcp_test {

inline constexpr std::uint32_t kProxyAddress = 0x0A000005;
inline constexpr std::uint32_t kBootServerAddress = 0x0A000006;

// `This IP` and `ip in effect`: kProxyAddress and kBootServerAddress.
inline void SetAddresses() {
  ProxyKey().set_string(L"This IP", L"10.0.0.5");
  ProxyKey().set_string(L"ip in effect", L"10.0.0.6");
}

// The addresses and a registry menu of two items: local boot (type 0) and
// "Linux" (type 42424, file "linux").
inline void SetAddressesAndMenu() {
  SetAddresses();
  AddMenuItem(L"1", L"Local", L"0", L"");
  AddMenuItem(L"2", L"Linux", L"42424", L"linux");
}

inline std::string FileOf(const DhcpPacket& packet) { return reinterpret_cast<const char*>(packet.file.data()); }

// The reply's type, transaction and server, and its boot item.
inline void ExpectReply(const std::optional<DhcpPacket>& reply, std::uint8_t type, std::uint32_t xid,
                        std::uint32_t server, const std::string& file) {
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->op, kBootReply);
  EXPECT_EQ(GetDhcpMessageType(*reply), type);
  EXPECT_EQ(reply->xid, xid);
  EXPECT_EQ(reply->siaddr, server);
  EXPECT_EQ(FileOf(*reply), file);
}

// The reply's boot menu (its vendor option) names `item`.
inline void ExpectMenuItem(const std::optional<DhcpPacket>& reply, std::string_view item) {
  ASSERT_TRUE(reply.has_value());
  const DhcpOption* vendor = FindOption(*reply, 43);
  ASSERT_NE(vendor, nullptr);
  EXPECT_NE(std::search(vendor->value.begin(), vendor->value.end(), item.begin(), item.end()), vendor->value.end())
      << item;
}

}  // namespace dhcp_test
