/*
 * Tests of the helpers: formatting a MAC into a fixed-size buffer, doubling backslashes with error
 * codes, and the local addresses used for discovery.
 */
#include "services/ipclient/brantock_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(BrantockHelpers, MacTextNeedsRoomForTwelveDigits) {
  wchar_t text[13] = L"unchanged";
  // Twelve digits need 13 characters with the terminator, so 12 fails and leaves the text
  // untouched.
  EXPECT_FALSE(MacText({0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD}, text, 12));
  EXPECT_STREQ(text, L"unchanged");
  EXPECT_TRUE(MacText({0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD}, text, 13));
  EXPECT_STREQ(text, L"0010A412ABCD");
}

TEST(BrantockHelpers, DoubleBackslashes) {
  wchar_t out[16] = L"unchanged";
  // A null input or a null output returns -1.
  EXPECT_EQ(DoubleBackslashes(nullptr, out, 16), -1);
  EXPECT_EQ(DoubleBackslashes(L"a", nullptr, 16), -1);
  // The 14 characters grow to 16 once both backslashes are doubled, which with the terminator
  // needs 17 and returns -2. The 13-character path needs exactly 16 and fits.
  EXPECT_EQ(DoubleBackslashes(L"c:\\dir\\file.xy", out, 16), -2);  // 16 characters and the terminator
  EXPECT_STREQ(out, L"unchanged");
  EXPECT_EQ(DoubleBackslashes(L"c:\\dir\\file.x", out, 16), 0);
  EXPECT_STREQ(out, L"c:\\\\dir\\\\file.x");
  EXPECT_EQ(DoubleBackslashes(L"", out, 1), 0);
  EXPECT_STREQ(out, L"");
}

TEST(BrantockHelpers, LocalAddressIsNeverLoopback) {
  const std::uint32_t discovery = LocalDiscoveryAddress();
  EXPECT_EQ(LocalDiscoveryAddress(), discovery);
  for (std::uint32_t address : {discovery, LocalInterfaceAddress()}) {
    EXPECT_NE(address >> 24, 127u);
  }
}

}  // namespace
