#pragma once
// The system's one date-time type: a local wall-clock date and time of day,
// to the second, with a status (valid, invalid or null).
//
// - A default-constructed value is valid and holds the zero date, midnight
//   of 30 December 1899 (day number 0.0).
// - Valid values lie from 1 January 100 00:00:00 to 31 December 9999
//   23:59:59. Parts out of range (month 13, 30 February, hour 24 ...), a text
//   that cannot be parsed and arithmetic that leaves the range give an
//   invalid value.
// - A value that is not valid formats as an empty text, reports -1 from
//   every part getter and 0.0 as its day number, converts to the 32-bit
//   "no date" time value (-1) and to no SQL timestamp, and keeps its status
//   through arithmetic.
// - Comparison is a total order: null < invalid < every valid value; two
//   nulls are equal, as are two invalid values; valid values compare by
//   date and time.
// - Arithmetic works on the calendar and the clock face: adding one day
//   across a daylight-saving change moves the clock by exactly 24 hours of
//   clock time. Conversions to and from time_t use the system's time zone
//   and let the C library decide daylight saving (tm_isdst = -1); a clock
//   time in the hour that repeats when daylight saving ends maps to the
//   instant the C library picks, one inside a skipped hour is moved by it.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmira::time {

// The services' 32-bit time value: seconds since 1970 (UTC), read and
// written in local time; kNoTime means that there is no date.
using Time32 = std::int32_t;
inline constexpr Time32 kNoTime = -1;

// The database's timestamp, laid out as ODBC's SQL_TIMESTAMP_STRUCT
// (fraction in nanoseconds).
struct SqlTimestamp {
  std::int16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint32_t fraction = 0;

  friend bool operator==(const SqlTimestamp&, const SqlTimestamp&) = default;
};
static_assert(sizeof(SqlTimestamp) == 16);

// A signed length of time in whole seconds.
class Span {
 public:
  constexpr Span() = default;
  constexpr Span(std::int32_t days, std::int32_t hours, std::int32_t minutes,
                 std::int32_t seconds)
      : seconds_(((std::int64_t{days} * 24 + hours) * 60 + minutes) * 60 +
                 seconds) {}

  constexpr std::int64_t total_seconds() const { return seconds_; }

  constexpr Span operator-() const {
    Span negated;
    negated.seconds_ = -seconds_;
    return negated;
  }

  friend constexpr bool operator==(const Span&, const Span&) = default;

 private:
  std::int64_t seconds_ = 0;
};

class DateTime {
 public:
  enum class Status { valid, invalid, null };

  DateTime() = default;
  DateTime(int year, int month, int day, int hour = 0, int minute = 0,
           int second = 0);

  static DateTime null();
  // The current local date and time.
  static DateTime now();
  // kNoTime gives a null value.
  static DateTime from_time_t(Time32 value);
  // The fraction is dropped; parts out of range give an invalid value.
  static DateTime from_sql(const SqlTimestamp& value);
  // Accepts "MM/DD/YYYY HH:MM[:SS]" and "YYYY-MM-DD HH:MM[:SS]", either
  // followed by AM or PM in any case (then with hours 1 to 12); month, day
  // and hour may have one digit, and blanks may surround the text. Anything
  // else gives an invalid value.
  static DateTime parse(std::wstring_view text);

  Status status() const { return status_; }
  bool is_valid() const { return status_ == Status::valid; }

  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  // 1 = Sunday ... 7 = Saturday.
  int day_of_week() const;

  // Days since 30 December 1899 with the time of day as the fraction; a day
  // before that date counts negative days with the fraction added to their
  // magnitude (-1.25 is 29 December 1899, 06:00).
  double day_number() const;

  // strftime-style codes: %Y %y %m %d %e %H %I %M %S %p (AM/PM) %a %b
  // (English abbreviations) and %%; any other sequence is copied unchanged.
  std::wstring format(std::wstring_view pattern) const;

  // kNoTime when the value is not valid or lies outside the 32-bit range.
  Time32 to_time_t() const;
  // No timestamp (a NULL column) when the value is not valid.
  std::optional<SqlTimestamp> to_sql() const;

  DateTime& operator+=(const Span& span);
  DateTime& operator-=(const Span& span);
  friend DateTime operator+(DateTime value, const Span& span) {
    return value += span;
  }
  friend DateTime operator-(DateTime value, const Span& span) {
    return value -= span;
  }

  friend bool operator==(const DateTime& a, const DateTime& b) {
    return (a <=> b) == 0;
  }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b);

 private:
  struct Parts {
    int year = -1;
    int month = -1;
    int day = -1;
    int hour = -1;
    int minute = -1;
    int second = -1;
    int day_of_week = -1;
  };

  explicit DateTime(Status status) : status_(status) {}
  static DateTime from_local_time(std::int64_t seconds_since_1970);
  Parts parts() const;

  // Seconds since the zero date; 0 whenever the status is not valid.
  std::int64_t seconds_ = 0;
  Status status_ = Status::valid;
};

}  // namespace tolmira::time
