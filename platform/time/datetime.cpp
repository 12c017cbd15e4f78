/*
 * Holds a date and time as whole seconds from 30 December 1899, together with a status of null,
 * invalid or valid, for the years 100 to 9999. Construction checks each part and the calendar
 * date. Local time is converted through the C library's localtime_r and mktime, and calendar days
 * through std::chrono's civil dates. Every accessor recomputes the parts from the seconds.
 */
#include "platform/time/datetime.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace tolmira::time {

namespace {

namespace chr = std::chrono;

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

// Day count of the zero date in the calendar's own epoch (1 January 1970).
constexpr std::int64_t kZeroDay =
    chr::sys_days{chr::year{1899} / chr::December / 30}
        .time_since_epoch()
        .count();

// Days from the zero date to a civil date: 1 January 1900 gives 2, since 30 and 31 December 1899
// come before it.
constexpr std::int64_t days_from_zero(int year, int month, int day) {
  const chr::sys_days date{chr::year{year} / chr::month(month) / chr::day(day)};
  return date.time_since_epoch().count() - kZeroDay;
}

// The first and last second the calendar allows, midnight of 1 January of year 100 and 23:59:59 on
// 31 December 9999; operator+= keeps to them.
constexpr std::int64_t kMinSeconds =
    days_from_zero(kMinYear, 1, 1) * kSecondsPerDay;
constexpr std::int64_t kMaxSeconds =
    (days_from_zero(kMaxYear, 12, 31) + 1) * kSecondsPerDay - 1;

bool in_range(int value, int low, int high) {
  return value >= low && value <= high;
}

// Whole days since the zero date, rounded towards the past.
std::int64_t whole_days(std::int64_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  // Division truncates towards zero, so a negative remainder needs one day less: -1 s gives day
  // -1, not 0.
  if (seconds % kSecondsPerDay < 0) --days;
  return days;
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute,
                   int second) {
  const bool parts_in_range =
      in_range(year, kMinYear, kMaxYear) && in_range(month, 1, 12) &&
      in_range(day, 1, 31) && in_range(hour, 0, 23) &&
      in_range(minute, 0, 59) && in_range(second, 0, 59);
  // year_month_day::ok rejects days past the end of their month, such as 31 April or 29 February
  // outside a leap year.
  if (!parts_in_range ||
      !chr::year_month_day{chr::year{year} / chr::month(month) / chr::day(day)}
           .ok()) {
    status_ = Status::invalid;
    return;
  }
  // The time of day is at most 86399 seconds, so its int arithmetic cannot overflow.
  seconds_ = days_from_zero(year, month, day) * kSecondsPerDay +
             (hour * 60 + minute) * 60 + second;
}

DateTime DateTime::null() { return DateTime(Status::null); }

DateTime DateTime::now() { return from_local_time(::time(nullptr)); }

// kNoTime marks an absent time and gives a null value, not a converted date.
DateTime DateTime::from_time_t(Time32 value) {
  if (value == kNoTime) return null();
  return from_local_time(value);
}

DateTime DateTime::from_local_time(std::int64_t seconds_since_1970) {
  const time_t value = static_cast<time_t>(seconds_since_1970);
  ::tzset();
  struct tm local {};
  if (::localtime_r(&value, &local) == nullptr) {
    return DateTime(Status::invalid);
  }
  // A leap second reads as the last second of its minute.
  return DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
}

DateTime DateTime::from_sql(const SqlTimestamp& value) {
  return DateTime(value.year, value.month, value.day, value.hour, value.minute,
                  value.second);
}

DateTime::Parts DateTime::parts() const {
  if (!is_valid()) return {};
  const std::int64_t days = whole_days(seconds_);
  // Since days is rounded down, time_of_day lies in 0 to 86399, also before the zero date.
  const auto time_of_day = static_cast<int>(seconds_ - days * kSecondsPerDay);
  const chr::sys_days date{chr::days{days + kZeroDay}};
  const chr::year_month_day ymd{date};
  Parts p;
  p.year = static_cast<int>(ymd.year());
  p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  p.hour = time_of_day / 3600;
  p.minute = time_of_day / 60 % 60;
  p.second = time_of_day % 60;
  // c_encoding numbers Sunday 0 through Saturday 6, so day_of_week runs from 1 (Sunday) to 7
  // (Saturday).
  p.day_of_week = static_cast<int>(chr::weekday{date}.c_encoding()) + 1;
  return p;
}

int DateTime::year() const { return parts().year; }
int DateTime::month() const { return parts().month; }
int DateTime::day() const { return parts().day; }
int DateTime::hour() const { return parts().hour; }
int DateTime::minute() const { return parts().minute; }
int DateTime::second() const { return parts().second; }
int DateTime::day_of_week() const { return parts().day_of_week; }

double DateTime::day_number() const {
  const std::int64_t days = whole_days(seconds_);
  const double fraction =
      static_cast<double>(seconds_ - days * kSecondsPerDay) / kSecondsPerDay;
  // Before the zero date the time of day is subtracted from the whole days: 06:00 on 29 December
  // 1899 has days -1 and fraction 0.25 and gives -1.25, whereas 06:00 on 30 December 1899 gives
  // 0.25.
  return days < 0 ? static_cast<double>(days) - fraction
                  : static_cast<double>(days) + fraction;
}

Time32 DateTime::to_time_t() const {
  if (!is_valid()) return kNoTime;
  const Parts p = parts();
  struct tm local {};
  local.tm_year = p.year - 1900;
  local.tm_mon = p.month - 1;
  local.tm_mday = p.day;
  local.tm_hour = p.hour;
  local.tm_min = p.minute;
  local.tm_sec = p.second;
  // A negative tm_isdst lets mktime decide whether daylight saving time applies at that local
  // time.
  local.tm_isdst = -1;
  const time_t value = ::mktime(&local);
  if (value < std::numeric_limits<Time32>::min() ||
      value > std::numeric_limits<Time32>::max()) {
    return kNoTime;
  }
  return static_cast<Time32>(value);
}

std::optional<SqlTimestamp> DateTime::to_sql() const {
  if (!is_valid()) return std::nullopt;
  const Parts p = parts();
  SqlTimestamp value;
  value.year = static_cast<std::int16_t>(p.year);
  value.month = static_cast<std::uint16_t>(p.month);
  value.day = static_cast<std::uint16_t>(p.day);
  value.hour = static_cast<std::uint16_t>(p.hour);
  value.minute = static_cast<std::uint16_t>(p.minute);
  value.second = static_cast<std::uint16_t>(p.second);
  return value;
}

DateTime& DateTime::operator+=(const Span& span) {
  if (!is_valid()) return *this;
  // Both terms are far from the limits of 64 bits, so the sum cannot
  // overflow; only the calendar's range is checked.
  const std::int64_t moved = seconds_ + span.total_seconds();
  if (moved < kMinSeconds || moved > kMaxSeconds) {
    *this = DateTime(Status::invalid);
  } else {
    seconds_ = moved;
  }
  return *this;
}

DateTime& DateTime::operator-=(const Span& span) { return *this += -span; }

std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
  const auto rank = [](DateTime::Status status) {
    switch (status) {
      case DateTime::Status::null:
        return 0;
      case DateTime::Status::invalid:
        return 1;
      case DateTime::Status::valid:
        break;
    }
    return 2;
  };
  // Null orders before invalid, and both before any valid value; values of the same status compare
  // by their seconds.
  if (const auto order = rank(a.status_) <=> rank(b.status_); order != 0) {
    return order;
  }
  return a.seconds_ <=> b.seconds_;
}

}  // namespace tolmira::time
