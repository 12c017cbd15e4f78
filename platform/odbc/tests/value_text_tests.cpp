/*
 * Checks of the value text functions: parse_int64, parse_double and parse_timestamp give nullopt
 * for text they do not accept, and the output of format_timestamp parses back to the same
 * Timestamp.
 */
#include "platform/odbc/statement/value_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolmira::odbc {
namespace {

TEST(ValueText, WholeNumbers) {
  EXPECT_EQ(parse_int64(L"42"), 42);
  // Spaces around the number and a leading '+' are accepted.
  EXPECT_EQ(parse_int64(L" -7 "), -7);
  EXPECT_EQ(parse_int64(L"+8"), 8);
  // The int64 minimum parses, while one above the maximum gives nullopt instead of wrapping.
  EXPECT_EQ(parse_int64(L"-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  // This also rejects an empty string, a fraction, trailing letters, two signs, and a digit that
  // is not ASCII.
  for (const wchar_t* bad : {L"", L"x", L"1.5", L"12abc", L"9223372036854775808", L"+-1", L"٣"}) {
    EXPECT_EQ(parse_int64(bad), std::nullopt) << bad;
  }
}

TEST(ValueText, Reals) {
  EXPECT_EQ(parse_double(L"1.5"), 1.5);
  EXPECT_EQ(parse_double(L"-2.5e10"), -2.5e10);
  // Decimal text parses to the nearest double, the same one as the sum 0.1 + 0.2.
  EXPECT_EQ(parse_double(L"0.30000000000000004"), 0.1 + 0.2);
  for (const wchar_t* bad : {L"", L"1,5", L"one"}) EXPECT_EQ(parse_double(bad), std::nullopt) << bad;
}

TEST(ValueText, Timestamps) {
  const struct {
    const wchar_t* text;
    Timestamp expected;
  } good[] = {
      {L"2024-02-29 23:59:58", {2024, 2, 29, 23, 59, 58, 0}},
      {L"2024-02-29 23:59:58.123", {2024, 2, 29, 23, 59, 58, 123000000}},
      {L"1999-12-31T00:00:01.000000001", {1999, 12, 31, 0, 0, 1, 1}},
      {L"2001-01-02", {2001, 1, 2, 0, 0, 0, 0}},
  };
  for (const auto& c : good) EXPECT_EQ(parse_timestamp(c.text), c.expected) << c.text;
  for (const auto& c : good) EXPECT_EQ(parse_timestamp(format_timestamp(c.expected)), c.expected) << c.text;
  EXPECT_EQ(format_timestamp({2024, 2, 29, 23, 59, 58, 0}), L"2024-02-29 23:59:58");
  // The fraction is printed without trailing zeros: 120000000 ns gives ".12".
  EXPECT_EQ(format_timestamp({2024, 2, 29, 23, 59, 58, 120000000}), L"2024-02-29 23:59:58.12");
  // These are rejected: Feb 29 of a year that is not a leap year, month 13, hour 24, missing
  // seconds, a dot without digits, slashes, and a zone offset.
  for (const wchar_t* bad : {L"", L"2023-02-29", L"2024-13-01", L"2024-01-01 24:00:00", L"2024-01-01 10:00",
                             L"2024-01-01 10:00:00.", L"2024/01/01", L"2024-01-01 10:00:00+02"}) {
    EXPECT_EQ(parse_timestamp(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tolmira::odbc
