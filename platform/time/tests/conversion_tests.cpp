/*
 * Checks DateTime's conversions to the 32-bit time value and to the SQL timestamp. The time-value
 * tests run under a fixture that pins local time, since to_time_t and from_time_t read the
 * system's time zone.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/time/datetime.h"
#include "platform/time/tests/datetime_printer.h"

using tolmira::time::DateTime;
using tolmira::time::kNoTime;
using tolmira::time::SqlTimestamp;
using tolmira::time::Time32;

namespace {

// Local time for these tests is US Eastern time, given as a rule so that no
// time zone database is needed: daylight saving from the second Sunday of
// March to the first Sunday of November.
class LocalTimeConversion : public ::testing::Test {
 protected:
  // Saves any earlier TZ so TearDown can restore it. tzset makes the C library reread TZ; without
  // it the new rule would not take effect.
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) previous_ = zone;
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ::tzset();
  }
  void TearDown() override {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was unset, so TearDown unsets it again rather than setting it to an empty text.
  std::optional<std::string> previous_;
};

TEST_F(LocalTimeConversion, TimeValuesFollowDaylightSaving) {
  struct Case {
    DateTime local;
    Time32 value;
  };
  // Each value is the UTC count of seconds, with local time five hours behind in winter and four
  // in summer. 19:00 on 31 December 1969 is 00:00 UTC, so 0, and the int32 limits fall at 22:14:07
  // and 15:45:52 local. On 14 March 2021 the clock skips from 02:00 to 03:00, so 01:59:59 and
  // 03:00:00 are one second apart.
  const Case cases[] = {
      {DateTime(2021, 7, 1, 12, 0, 0), 1625155200},   // summer time
      {DateTime(2021, 1, 15, 8, 30, 0), 1610717400},  // winter time
      {DateTime(2021, 3, 14, 1, 59, 59),
       1615705199},  // the second before the change
      {DateTime(2021, 3, 14, 3, 0, 0), 1615705200},  // and the one after
      {DateTime(2002, 1, 23, 15, 4, 5), 1011816245},
      {DateTime(1969, 12, 31, 19, 0, 0), 0},
      {DateTime(2038, 1, 18, 22, 14, 7), INT32_MAX},
      {DateTime(1901, 12, 13, 15, 45, 52), INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.local.to_time_t(), c.value)
        << ::testing::PrintToString(c.local);
    EXPECT_EQ(DateTime::from_time_t(c.value), c.local);
  }
}

TEST_F(LocalTimeConversion, MinusOneIsNoDate) {
  EXPECT_EQ(DateTime::from_time_t(kNoTime).status(), DateTime::Status::null);
  EXPECT_EQ(DateTime::null().to_time_t(), kNoTime);
  EXPECT_EQ(DateTime(2002, 2, 30).to_time_t(), kNoTime);
  // -1 is taken for no date, so null goes out as kNoTime and comes back as null.
  EXPECT_EQ(DateTime::from_time_t(DateTime::null().to_time_t()),
            DateTime::null());
}

TEST_F(LocalTimeConversion, DatesOutsideThe32BitRangeHaveNoTimeValue) {
  EXPECT_EQ(DateTime(2038, 1, 18, 22, 14, 8).to_time_t(), kNoTime);
  EXPECT_EQ(DateTime(1901, 12, 13, 15, 45, 51).to_time_t(), kNoTime);
  EXPECT_EQ(DateTime(9999, 12, 31).to_time_t(), kNoTime);
  // The zero date is valid yet lies before 1901, so it too has no time value.
  EXPECT_EQ(DateTime().to_time_t(), kNoTime);
}

TEST_F(LocalTimeConversion, TimeValuesRoundTrip) {
  // -1 is left out since it reads back as null; -2 and 1 sit on either side of it.
  const Time32 values[] = {0,           1,          -2,         -86400,
                           86400 * 365, 1615705199, 1615705200, 1625155200,
                           INT32_MAX,   INT32_MIN};
  for (Time32 value : values) {
    EXPECT_EQ(DateTime::from_time_t(value).to_time_t(), value) << value;
  }
}

TEST_F(LocalTimeConversion, NowLiesBetweenTheClockReadingsAroundIt) {
  const time_t before = ::time(nullptr);
  const DateTime now = DateTime::now();
  const time_t after = ::time(nullptr);
  EXPECT_TRUE(now.is_valid());
  // Both clock readings and now() hold whole seconds, so equality at either end must pass.
  EXPECT_LE(DateTime::from_time_t(static_cast<Time32>(before)), now);
  EXPECT_LE(now, DateTime::from_time_t(static_cast<Time32>(after)));
}

TEST(SqlTimestampConversion, PartsCopiedAndFractionDropped) {
  // The fraction is dropped, not rounded: 999999999 ns still gives second 5, and writing back
  // gives fraction 0.
  const SqlTimestamp stored{2002, 1, 23, 15, 4, 5, 999999999};
  const DateTime read = DateTime::from_sql(stored);
  EXPECT_EQ(read, DateTime(2002, 1, 23, 15, 4, 5));

  const std::optional<SqlTimestamp> written = read.to_sql();
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, (SqlTimestamp{2002, 1, 23, 15, 4, 5, 0}));
  EXPECT_EQ(DateTime::from_sql(*written), read);
  EXPECT_EQ(DateTime().to_sql(), (SqlTimestamp{1899, 12, 30, 0, 0, 0, 0}));
}

TEST(SqlTimestampConversion, TimestampsOutOfRangeAreInvalid) {
  // 65535 checks that the unsigned month is rejected, not cut down into range; -5 uses the signed
  // year.
  const SqlTimestamp bad[] = {
      SqlTimestamp{},
      SqlTimestamp{2002, 2, 30, 0, 0, 0, 0},
      SqlTimestamp{2002, 1, 1, 25, 0, 0, 0},
      SqlTimestamp{-5, 1, 1, 0, 0, 0, 0},
      SqlTimestamp{2002, 65535, 1, 0, 0, 0, 0},
  };
  for (const SqlTimestamp& ts : bad) {
    EXPECT_EQ(DateTime::from_sql(ts).status(), DateTime::Status::invalid);
  }
}

}  // namespace
