/*
 * Checks DateTime's construction, part getters, day of week, day number, Span arithmetic and
 * ordering, and how null and invalid values pass through each operation. Failures print values as
 * text through the shared PrintTo.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/time/datetime.h"
#include "platform/time/tests/datetime_printer.h"

using tolmira::time::DateTime;
using tolmira::time::kNoTime;
using tolmira::time::Span;

namespace {

// Checks the status as well, so a case that came out invalid fails here instead of only reporting
// -1 for each part.
void expect_parts(const DateTime& d, int year, int month, int day, int hour,
                  int minute, int second) {
  EXPECT_EQ(d.status(), DateTime::Status::valid);
  EXPECT_EQ(d.year(), year);
  EXPECT_EQ(d.month(), month);
  EXPECT_EQ(d.day(), day);
  EXPECT_EQ(d.hour(), hour);
  EXPECT_EQ(d.minute(), minute);
  EXPECT_EQ(d.second(), second);
}

TEST(DateTime, DefaultIsTheValidZeroDate) {
  const DateTime zero;
  expect_parts(zero, 1899, 12, 30, 0, 0, 0);
  EXPECT_EQ(zero.day_number(), 0.0);
  EXPECT_EQ(zero, DateTime(1899, 12, 30));
}

TEST(DateTime, PartsOutOfRangeGiveAnInvalidValue) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  // 2001 is not a leap year, and neither is 1900, which a rule of every fourth year alone would
  // allow. Years 99 and 10000 lie just outside 100 to 9999.
  const Case cases[] = {
      {2002, 13, 1, 0, 0, 0}, {2002, 0, 1, 0, 0, 0},  {2002, 2, 30, 0, 0, 0},
      {2001, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2002, 4, 31, 0, 0, 0},
      {2002, 1, 0, 0, 0, 0},  {2002, 1, 32, 0, 0, 0}, {2002, 1, 1, 24, 0, 0},
      {2002, 1, 1, -1, 0, 0}, {2002, 1, 1, 0, 60, 0}, {2002, 1, 1, 0, 0, 60},
      {2002, 1, 1, 0, 0, -1}, {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0},
      {0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const DateTime d(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(d.status(), DateTime::Status::invalid)
        << c.year << '-' << c.month << '-' << c.day << ' ' << c.hour << ':'
        << c.minute << ':' << c.second;
  }
}

TEST(DateTime, EdgesOfTheCalendarAreValid) {
  // 2000 is a leap year as a multiple of 400; the last two cases are the first and last second the
  // type holds.
  expect_parts(DateTime(2000, 2, 29), 2000, 2, 29, 0, 0, 0);
  expect_parts(DateTime(2004, 2, 29, 12, 30, 15), 2004, 2, 29, 12, 30, 15);
  expect_parts(DateTime(100, 1, 1), 100, 1, 1, 0, 0, 0);
  expect_parts(DateTime(9999, 12, 31, 23, 59, 59), 9999, 12, 31, 23, 59, 59);
}

TEST(DateTime, DayOfWeekCountsFromSunday) {
  struct Case {
    DateTime date;
    int day_of_week;
  };
  // The zero date, 30 December 1899, was a Saturday, so 7.
  const Case cases[] = {
      {DateTime(1899, 12, 30), 7}, {DateTime(2002, 1, 8, 14, 3, 27), 3},
      {DateTime(2000, 1, 1), 7},   {DateTime(2023, 10, 1, 23, 59, 59), 1},
      {DateTime(2024, 2, 29), 5},  {DateTime(100, 1, 1), 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.day_of_week(), c.day_of_week)
        << ::testing::PrintToString(c.date);
  }
}

TEST(DateTime, DayNumberCountsFromTheZeroDate) {
  struct Case {
    DateTime date;
    double day_number;
  };
  // 06:00 on 29 December adds its 0.25 to the magnitude of day -1, giving -1.25 where a continuous
  // count would give -0.75. All fractions here are quarters, exact in binary, so exact comparison
  // holds.
  const Case cases[] = {
      {DateTime(1899, 12, 31), 1.0},     {DateTime(1900, 1, 1), 2.0},
      {DateTime(1899, 12, 30, 12), 0.5}, {DateTime(1899, 12, 29, 6), -1.25},
      {DateTime(1899, 12, 29), -1.0},    {DateTime(2000, 1, 1, 18), 36526.75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.day_number(), c.day_number)
        << ::testing::PrintToString(c.date);
  }
}

TEST(DateTime, SpansMoveAcrossMonthAndYearEnds) {
  struct Case {
    DateTime start;
    Span span;
    DateTime want;
  };
  // 2004-02-28 22:58 plus one day, one hour and two minutes reaches 24:00 on the leap day, so 1
  // March 00:00. Span(366) keeps the date because 2004 has 366 days, and Span(1, -24, 0, 0) is
  // zero seconds.
  const Case cases[] = {
      {DateTime(2002, 1, 31, 23), Span(0, 2, 0, 0), DateTime(2002, 2, 1, 1)},
      {DateTime(2001, 12, 31, 23, 59, 59), Span(0, 0, 0, 1),
       DateTime(2002, 1, 1)},
      {DateTime(2002, 1, 1), Span(0, 0, 0, -1),
       DateTime(2001, 12, 31, 23, 59, 59)},
      {DateTime(2002, 3, 1), Span(-1, 0, 0, 0), DateTime(2002, 2, 28)},
      {DateTime(2004, 3, 1), -Span(1, 0, 0, 0), DateTime(2004, 2, 29)},
      {DateTime(2004, 2, 28, 22, 58), Span(1, 1, 2, 0), DateTime(2004, 3, 1)},
      {DateTime(2003, 12, 31), Span(366, 0, 0, 0), DateTime(2004, 12, 31)},
      {DateTime(2002, 6, 15, 10), Span(0, 0, 120, 0),
       DateTime(2002, 6, 15, 12)},
      {DateTime(2002, 6, 15, 10), Span(1, -24, 0, 0),
       DateTime(2002, 6, 15, 10)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.start + c.span, c.want);
    // Subtracting the span from the result must give back the start, so every case also checks
    // operator-=.
    EXPECT_EQ(c.want - c.span, c.start);
  }
}

TEST(DateTime, ArithmeticThatLeavesTheCalendarIsInvalid) {
  EXPECT_FALSE(
      (DateTime(9999, 12, 31, 23, 59, 59) + Span(0, 0, 0, 1)).is_valid());
  EXPECT_FALSE((DateTime(100, 1, 1) - Span(0, 0, 0, 1)).is_valid());
  // Span sums in 64 bits, so these parts give about 1.9e14 seconds without overflow, far past
  // either end of the calendar.
  EXPECT_FALSE(
      (DateTime(2002, 1, 1) + Span(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX))
          .is_valid());
  EXPECT_FALSE(
      (DateTime(2002, 1, 1) - Span(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX))
          .is_valid());
}

TEST(DateTime, ValuesThatAreNotValidThroughEveryOperation) {
  const DateTime not_valid[] = {DateTime::null(), DateTime(2002, 2, 30)};
  for (const DateTime& d : not_valid) {
    for (int part : {d.year(), d.month(), d.day(), d.hour(), d.minute(),
                     d.second(), d.day_of_week()}) {
      EXPECT_EQ(part, -1);
    }
    EXPECT_EQ(d.day_number(), 0.0);
    EXPECT_EQ(d.format(L"%m/%d/%Y %I:%M %p"), L"");
    EXPECT_EQ(d.to_time_t(), kNoTime);
    EXPECT_FALSE(d.to_sql().has_value());
    EXPECT_EQ((d + Span(1, 0, 0, 0)).status(), d.status());
    EXPECT_EQ((d - Span(1, 0, 0, 0)).status(), d.status());
    // Two values with the same non-valid status compare equal, so the sum equals the value it
    // started from.
    EXPECT_EQ(d + Span(1, 0, 0, 0), d);
  }
}

TEST(DateTime, ComparisonOrdersNullThenInvalidThenValidValues) {
  const DateTime null = DateTime::null();
  const DateTime invalid(2002, 13, 1);
  const DateTime early(100, 1, 1);
  const DateTime late(2002, 1, 1, 0, 0, 1);
  EXPECT_EQ(null, DateTime::null());
  // Both are invalid, so they are equal although their parts differ; DateTime() is the valid zero
  // date and so differs from invalid.
  EXPECT_EQ(invalid, DateTime(0, 0, 0));
  EXPECT_NE(null, invalid);
  EXPECT_NE(invalid, DateTime());
  EXPECT_LT(DateTime(2002, 1, 1), late);
  EXPECT_GE(late, DateTime(2002, 1, 1));

  std::vector<DateTime> values = {late, invalid, DateTime(), null, early};
  std::sort(values.begin(), values.end());
  // early (year 100) sorts before DateTime() (1899), so valid values go by date, after null and
  // invalid.
  const std::vector<DateTime> want = {null, invalid, early, DateTime(), late};
  EXPECT_EQ(values, want);
}

TEST(Span, CountsSignedSeconds) {
  EXPECT_EQ(Span(1, 2, 3, 4).total_seconds(), 93784);
  EXPECT_EQ(Span(-1, 0, 0, 0).total_seconds(), -86400);
  EXPECT_EQ(Span(0, -1, 0, 0), -Span(0, 1, 0, 0));
  // One day less 23 hours, 59 minutes and 60 seconds: 86400 - 82800 - 3540 - 60 = 0.
  EXPECT_EQ(Span(1, -23, -59, -60), Span());
}

}  // namespace
