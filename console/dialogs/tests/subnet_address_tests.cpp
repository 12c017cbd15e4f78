/*
 * Checks the 32-bit mask helpers: a bit count becomes that many leading ones and turns back into
 * the same count, only masks of leading ones are contiguous, and the class A, B and C minimum
 * masks and the broadcast address follow from a dotted address.
 */
#include "console/dialogs/configuration/SubnetAddress.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(SubnetAddress, MaskAndBitCountFollowEachOther) {
  const struct {
    int bits;
    const wchar_t* mask;
  } cases[] = {{0, L"0.0.0.0"}, {8, L"255.0.0.0"}, {24, L"255.255.255.0"}, {30, L"255.255.255.252"},
               {32, L"255.255.255.255"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DottedAddress(MaskFromBitCount(c.bits)), c.mask);
    EXPECT_EQ(BitCountFromMask(*ParseDottedAddress(c.mask)), c.bits);
  }
  // Counts above 32 give the all-ones mask.
  EXPECT_EQ(MaskFromBitCount(40), 0xFFFFFFFFu);
  // Counted from the highest set bit.
  EXPECT_EQ(BitCountFromMask(*ParseDottedAddress(L"0.255.0.0")), 8);
  EXPECT_EQ(BitCountFromMask(*ParseDottedAddress(L"255.0.255.0")), 8);
}

// Zero, a gap, or ones that do not start at the top bit are refused; every count from 1 to 32
// passes.
TEST(SubnetAddress, OnlyLeadingOnesMakeAMask) {
  EXPECT_FALSE(IsContiguousMask(0));
  EXPECT_FALSE(IsContiguousMask(*ParseDottedAddress(L"255.0.255.0")));
  EXPECT_FALSE(IsContiguousMask(*ParseDottedAddress(L"0.255.255.255")));
  for (int bits = 1; bits <= 32; ++bits) EXPECT_TRUE(IsContiguousMask(MaskFromBitCount(bits))) << bits;
}

TEST(SubnetAddress, ClassesAndBroadcast) {
  EXPECT_EQ(ClassMinimumMask(*ParseDottedAddress(L"10.1.2.3")), MaskFromBitCount(8));
  EXPECT_EQ(ClassMinimumMask(*ParseDottedAddress(L"172.16.1.1")), MaskFromBitCount(16));
  EXPECT_EQ(ClassMinimumMask(*ParseDottedAddress(L"192.168.1.1")), MaskFromBitCount(24));
  // A class D address has no class mask, so 0.
  EXPECT_EQ(ClassMinimumMask(*ParseDottedAddress(L"224.0.0.1")), 0u);
  EXPECT_EQ(DottedAddress(BroadcastAddress(*ParseDottedAddress(L"10.1.2.3"), MaskFromBitCount(16))), L"10.1.255.255");
  // Parsing needs exactly four parts, each at most 255, and refuses empty text.
  EXPECT_FALSE(ParseDottedAddress(L"10.1.2"));
  EXPECT_FALSE(ParseDottedAddress(L"10.1.2.256"));
  EXPECT_FALSE(ParseDottedAddress(L""));
}

}  // namespace
}  // namespace quillane
