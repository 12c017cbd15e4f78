/*
 * Checks format against the patterns the system writes and parse against the texts it accepts and
 * rejects. It also checks that parse reads back both forms format writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/time/datetime.h"
#include "platform/time/tests/datetime_printer.h"

using tolmira::time::DateTime;

namespace {

TEST(DateTimeFormat, PatternsOfTheSystem) {
  struct Case {
    DateTime date;
    const wchar_t* pattern;
    const wchar_t* want;
  };
  const DateTime afternoon(2002, 1, 23, 15, 4, 5);
  const Case cases[] = {
      {afternoon, L"%m/%d/%Y %I:%M:%S %p", L"01/23/2002 03:04:05 PM"},
      {afternoon, L"%m/%d/%Y %I:%M %p", L"01/23/2002 03:04 PM"},
      {afternoon, L"%m/%d/%y %I:%M:%S %p", L"01/23/02 03:04:05 PM"},
      {afternoon, L"%m/%d/%Y %H:%M", L"01/23/2002 15:04"},
      {afternoon, L"%H:%M:%S", L"15:04:05"},
      {afternoon, L"%y%m%d%H%M%S", L"020123150405"},
      {afternoon, L"%m-%d-%Y-%H-%M-%S-", L"01-23-2002-15-04-05-"},
      {afternoon, L"%Y-%m-%d %H:%M:%S", L"2002-01-23 15:04:05"},
      {DateTime(2002, 1, 8, 14, 3, 27), L"%a %b %e %H:%M:%S %Y",
       L"Tue Jan  8 14:03:27 2002"},
      {DateTime(2009, 12, 31, 0, 0, 0), L"%I:%M %p|%a %b %e",
       L"12:00 AM|Thu Dec 31"},
      {DateTime(2009, 12, 31, 12, 0, 0), L"%I:%M %p", L"12:00 PM"},
      {DateTime(2009, 12, 31, 11, 59, 59), L"%I:%M:%S %p", L"11:59:59 AM"},
      {DateTime(2009, 12, 31, 23, 59, 59), L"%I:%M:%S %p", L"11:59:59 PM"},
      {DateTime(2000, 7, 4), L"%y", L"00"},
      {DateTime(100, 1, 1), L"%Y|%y", L"100|00"},
      {DateTime(), L"%H:%M:%S", L"00:00:00"},
      {afternoon, L"100%% %Q %", L"100% %Q %"},
      {afternoon, L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.format(c.pattern), c.want) << c.pattern;
  }
}

TEST(DateTimeParse, AcceptedTexts) {
  struct Case {
    const wchar_t* text;
    DateTime want;
  };
  // With a marker, 12 AM is hour 0 and 12 PM hour 12, as hour % 12 plus 12 for PM. The blank
  // before the marker is optional, and month, day and hour may have one digit.
  const Case cases[] = {
      {L"01/23/2002 03:04:05 PM", DateTime(2002, 1, 23, 15, 4, 5)},
      {L"01/23/2002 03:04 PM", DateTime(2002, 1, 23, 15, 4, 0)},
      {L"1/2/2002 12:00 AM", DateTime(2002, 1, 2, 0, 0, 0)},
      {L"12/31/1999 12:30:00 pm", DateTime(1999, 12, 31, 12, 30, 0)},
      {L"12/31/1999 11:59:59am", DateTime(1999, 12, 31, 11, 59, 59)},
      {L"  01/23/2002\t15:04:05  ", DateTime(2002, 1, 23, 15, 4, 5)},
      {L"01/23/2002 0:00", DateTime(2002, 1, 23, 0, 0, 0)},
      {L"2002-01-23 15:04:05", DateTime(2002, 1, 23, 15, 4, 5)},
      {L"2002-1-3 9:05", DateTime(2002, 1, 3, 9, 5, 0)},
      {L"2004-02-29 23:59:59", DateTime(2004, 2, 29, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTime::parse(c.text), c.want) << c.text;
  }
}

TEST(DateTimeParse, OtherTextsAreInvalid) {
  // "24:00" and "23:60" pass the reader and fail in the constructor. "001" and "20021" fail
  // because number() rejects a digit beyond the maximum, which also stops the twenty-digit month
  // from building a value. The "T" text fails because a blank must follow the date, and the
  // non-ASCII first character fails is_digit in both date forms.
  const wchar_t* texts[] = {
      L"",
      L"   ",
      L"garbage",
      L"01/23/2002",
      L"2002-01-23",
      L"01/23/02 03:04 PM",
      L"13/01/2002 01:00 AM",
      L"02/30/2002 01:00 AM",
      L"01/23/2002 13:00 PM",
      L"01/23/2002 00:30 AM",
      L"01/23/2002 24:00",
      L"01/23/2002 23:60",
      L"01/23/2002 03:04:05 XM",
      L"01/23/2002 03:04:05 PM extra",
      L"001/23/2002 03:04 PM",
      L"01/23/20021 03:04 PM",
      L"01/23/2002 3:4 PM",
      L"01/23/2002 03:04:5",
      L"2002-01-23T15:04:05",
      L"2002/01/23 15:04:05",
      L"99999999999999999999/1/2002 1:00",
      L"\u0661/23/2002 03:04 PM",
  };
  for (const wchar_t* text : texts) {
    EXPECT_EQ(DateTime::parse(text).status(), DateTime::Status::invalid)
        << text;
  }
}

TEST(DateTimeParse, ReadsBackWhatFormatWrites) {
  const DateTime values[] = {DateTime(2002, 1, 23, 15, 4, 5), DateTime(),
                             DateTime(9999, 12, 31, 23, 59, 59),
                             DateTime(2010, 6, 1, 12, 0, 0)};
  for (const DateTime& d : values) {
    for (const wchar_t* pattern :
         {L"%m/%d/%Y %I:%M:%S %p", L"%Y-%m-%d %H:%M:%S"}) {
      EXPECT_EQ(DateTime::parse(d.format(pattern)), d) << d.format(pattern);
    }
  }
}

}  // namespace
