/*
 * Checks format(): string arguments of either width converted to the format's width, the Microsoft
 * length prefixes, and the format text returned when the arguments do not match.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/text/format.h"

using tolmira::text::format;

namespace {

TEST(Format, StringArgumentsOfEitherWidthInEitherFormat) {
  // The UTF-8 bytes of n and e acute, which a wide format decodes to two characters.
  const std::string narrow_arg = "n\xC3\xA9";
  const std::wstring wide_arg = L"w\u00e9";
  EXPECT_EQ(format(L"%s|%s", narrow_arg, wide_arg), L"n\u00e9|w\u00e9");
  EXPECT_EQ(format("%s|%s", narrow_arg, wide_arg), "n\xC3\xA9|w\xC3\xA9");
  EXPECT_EQ(format(L"%S and %s", "lit", L"wide"), L"lit and wide");
  const wchar_t* null_text = nullptr;
  EXPECT_EQ(format(L"[%s]", null_text), L"[]");
}

TEST(Format, NumbersWidthsAndMicrosoftLengthPrefixes) {
  struct Case {
    std::wstring got;
    std::wstring want;
  };
  // 1.005 is stored a little below itself in binary, so %.2f rounds it to 1.00.
  const Case cases[] = {
      {format(L"%d-%05d", 7, 42), L"7-00042"},
      {format(L"%I64d", std::int64_t{-5000000000}), L"-5000000000"},
      {format(L"%-4s|", L"ab"), L"ab  |"},
      {format(L"%08X", 0xBEEFu), L"0000BEEF"},
      {format(L"100%%"), L"100%"},
      {format(L"%.2f", 1.005), L"1.00"},
      {format(L"%ld", 12L), L"12"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, MismatchedArgumentsGiveTheFormatTextNotACrash) {
  EXPECT_EQ(format(L"%d %d", 1), L"%d %d");
  EXPECT_EQ(format("%q", 1), "%q");
}

}  // namespace
