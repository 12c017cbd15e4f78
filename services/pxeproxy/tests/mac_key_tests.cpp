// The key a client's MAC is looked up by: a request's hardware address and a
// MAC text match exactly when the database would find the one by the other.
#include "services/pxeproxy/mac_key.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "services/pxeproxy/tests/dhcp_bytes.h"

namespace {

using namespace dhcp_test;

TEST(MacKey, ARequestAndItsMacTextInEitherCaseHaveOneKey) {
  const Bytes discover = Discover({.hlen = 6, .chaddr = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD}});
  const auto request = DecodeDhcpPacket(discover);
  ASSERT_TRUE(request.has_value());
  const MacKey key = MacKeyOf(*request);
  EXPECT_EQ(MacKeyOfDatagram(discover), key);
  EXPECT_EQ(MacKeyOfText(GetClientMac(*request)), key);
  EXPECT_EQ(MacKeyOfText(L"0010a412abcd"), key);
  EXPECT_EQ(MacKeyHash{}(*MacKeyOfText(L"0010a412AbCd")), MacKeyHash{}(key));
  EXPECT_NE(MacKeyOfText(L"0010A412ABCE"), key);
  EXPECT_NE(MacKeyOfText(L"0010A412ABCD00"), key) << "a longer address";
}

TEST(MacKey, TextsNoRequestCarriesHaveNoKey) {
  for (const wchar_t* text : {L"0010A412ABC", L"0010A412ABCG", L"00-10-A4-12-AB-CD", L" 0010A412ABCD",
                              L"00112233445566778899AABBCCDDEEFF00"}) {
    EXPECT_FALSE(MacKeyOfText(text).has_value()) << tolmira::text::narrow(text);
  }
  EXPECT_EQ(MacKeyOfText(L""), MacKey{}) << "hlen 0 gives the empty text";
  EXPECT_TRUE(MacKeyOfText(L"00112233445566778899AABBCCDDEEFF").has_value()) << "16 bytes";
}

TEST(MacKey, ADatagramShorterThanTheHeaderHasTheEmptyKey) {
  EXPECT_EQ(MacKeyOfDatagram(Bytes(100, 0xFF)), MacKey{});
  const Bytes long_hlen = Discover({.hlen = 17});
  EXPECT_EQ(MacKeyOfDatagram(long_hlen).length, 16);
}

}  // namespace
