/*
 * Converts a system-clock time into the 16-byte UTC record, one 16-bit field at a time.
 */
#include "services/ipclient/remote/system_time.h"

SystemTimeRecord UtcSystemTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto day = floor<days>(when);
  const year_month_day date{day};
  // The time of day is what remains after flooring to whole days. For example, 13:05:07.250 gives
  // hours 13, minutes 5, seconds 7 and subseconds 250.
  const hh_mm_ss time{floor<milliseconds>(when - day)};
  const std::uint16_t fields[8] = {
      static_cast<std::uint16_t>(static_cast<int>(date.year())),
      static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
      static_cast<std::uint16_t>(weekday{day}.c_encoding()),
      static_cast<std::uint16_t>(static_cast<unsigned>(date.day())),
      static_cast<std::uint16_t>(time.hours().count()),
      static_cast<std::uint16_t>(time.minutes().count()),
      static_cast<std::uint16_t>(time.seconds().count()),
      static_cast<std::uint16_t>(time.subseconds().count()),
  };
  SystemTimeRecord record{};
  for (std::size_t i = 0; i < 8; ++i) {
    // Each field is written low byte first, so a millisecond value of 999 (0x03E7) is stored as E7
    // then 03.
    record[2 * i] = static_cast<std::uint8_t>(fields[i] & 0xFF);
    record[2 * i + 1] = static_cast<std::uint8_t>(fields[i] >> 8);
  }
  return record;
}
