/*
 * Converts between the text that drivers return and numbers or timestamps. Each parser trims the
 * text, requires plain ASCII, and then requires the whole rest to be consumed: through from_chars
 * for numbers, through fixed positions for date and time fields. A parsed timestamp is then
 * range-checked by is_valid. format_timestamp writes the fixed-width form that parse_timestamp
 * reads back.
 */
#include "platform/odbc/statement/value_text.h"

#include <charconv>
#include <cwchar>
#include <iterator>
#include <string>

#include "platform/text/text.h"

namespace tolmira::odbc {
namespace {

// The text as ASCII, or nullopt when it holds any other character.
std::optional<std::string> ascii(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text::trim(text)) {
    // The c < 0 test covers platforms where wchar_t is signed.
    if (c < 0 || c > 0x7F) return std::nullopt;
    out += static_cast<char>(c);
  }
  return out;
}

template <typename Number>
std::optional<Number> whole(std::string_view s) {
  Number value{};
  if (s.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Leftover characters fail the parse: "12x" gives nullopt rather than 12.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// from_chars takes a leading '-' but no '+'.
std::string_view without_plus(std::string_view s) {
  // "+5" becomes "5"; "+-5" and a lone "+" keep their plus sign, so from_chars refuses them.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  return s;
}

// Exactly `width` digits at s[pos].
std::optional<int> digits(std::string_view s, std::size_t pos, std::size_t width) {
  if (pos + width > s.size()) return std::nullopt;
  const std::string_view field = s.substr(pos, width);
  for (char c : field) {
    // Checked character by character, since from_chars would accept a leading '-' in the field.
    if (c < '0' || c > '9') return std::nullopt;
  }
  return whole<int>(field);
}

// The Gregorian rule: 1900 is not a leap year, 2000 is.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Requires month to be in 1..12; is_valid checks the month before calling this, and its && stops
  // early.
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::int64_t> parse_int64(std::wstring_view text) {
  const std::optional<std::string> s = ascii(text);
  if (!s) return std::nullopt;
  return whole<std::int64_t>(without_plus(*s));
}

std::optional<double> parse_double(std::wstring_view text) {
  const std::optional<std::string> s = ascii(text);
  if (!s) return std::nullopt;
  return whole<double>(without_plus(*s));
}

std::optional<Timestamp> parse_timestamp(std::wstring_view text) {
  const std::optional<std::string> s = ascii(text);
  if (!s) return std::nullopt;
  const std::string_view v = *s;
  Timestamp when;
  const auto year = digits(v, 0, 4), month = digits(v, 5, 2), day = digits(v, 8, 2);
  // The day field succeeding proves the text has at least 10 characters, so v[4] and v[7] are in
  // range.
  if (!year || !month || !day || v[4] != '-' || v[7] != '-') return std::nullopt;
  when.year = static_cast<std::int16_t>(*year);
  when.month = static_cast<std::uint16_t>(*month);
  when.day = static_cast<std::uint16_t>(*day);
  if (v.size() > 10) {
    const auto hour = digits(v, 11, 2), minute = digits(v, 14, 2), second = digits(v, 17, 2);
    // The same holds here: the second field succeeding proves 19 characters before v[13] and v[16]
    // are read.
    if ((v[10] != ' ' && v[10] != 'T') || !hour || !minute || !second || v[13] != ':' || v[16] != ':') {
      return std::nullopt;
    }
    when.hour = static_cast<std::uint16_t>(*hour);
    when.minute = static_cast<std::uint16_t>(*minute);
    when.second = static_cast<std::uint16_t>(*second);
    if (v.size() > 19) {
      if (v[19] != '.' || v.size() == 20) return std::nullopt;
      // Each digit is weighted down from tenths of a second in nanoseconds: ".5" gives 500000000
      // and ".123" gives 123000000. After nine digits the scale reaches 0, so further digits add
      // nothing.
      std::uint32_t scale = 100000000;
      for (char c : v.substr(20)) {
        if (c < '0' || c > '9') return std::nullopt;
        when.fraction += static_cast<std::uint32_t>(c - '0') * scale;
        scale /= 10;
      }
    }
  }
  // The fields have the right shape, but a day beyond its month's end is refused here.
  if (!is_valid(when)) return std::nullopt;
  return when;
}

std::wstring format_timestamp(const Timestamp& when) {
  wchar_t text[40];
  std::swprintf(text, std::size(text), L"%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month, when.day, when.hour,
                when.minute, when.second);
  std::wstring formatted = text;
  if (when.fraction != 0) {
    std::swprintf(text, std::size(text), L".%09u", static_cast<unsigned>(when.fraction));
    formatted += text;
    // The fraction is not zero, so a nonzero digit exists and find_last_not_of cannot return npos:
    // 500000000 becomes ".5".
    formatted.erase(formatted.find_last_not_of(L'0') + 1);
  }
  return formatted;
}

bool is_valid(const Timestamp& when) {
  // The fraction is in nanoseconds, so its largest value is 999999999.
  return when.year >= 1 && when.year <= 9999 && when.month >= 1 && when.month <= 12 && when.day >= 1 &&
         when.day <= days_in_month(when.year, when.month) && when.hour <= 23 && when.minute <= 59 &&
         when.second <= 59 && when.fraction <= 999999999;
}

}  // namespace tolmira::odbc
