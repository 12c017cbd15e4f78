// Reading the two date-time texts the system writes and reads back:
// "MM/DD/YYYY HH:MM[:SS] [AM|PM]" and "YYYY-MM-DD HH:MM[:SS]".
#include <array>
#include <optional>

#include "platform/time/datetime.h"

namespace tolmira::time {

namespace {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct ClockTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

wchar_t to_upper_ascii(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// A cursor over the text; every read either consumes what it matched or
// fails and leaves the position where it was.
class Scanner {
 public:
  explicit Scanner(std::wstring_view text) : text_(text) {}

  // A decimal number of min_digits to max_digits digits, not followed by a
  // further digit.
  std::optional<int> number(std::size_t min_digits, std::size_t max_digits) {
    std::size_t count = 0;
    int value = 0;
    while (pos_ + count < text_.size() && is_digit(text_[pos_ + count])) {
      if (count == max_digits) return std::nullopt;
      value = value * 10 + (text_[pos_ + count] - L'0');
      ++count;
    }
    if (count < min_digits) return std::nullopt;
    pos_ += count;
    return value;
  }

  bool accept(wchar_t c) {
    if (pos_ == text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // A word given in capitals, matched without regard to case.
  bool accept_word(std::wstring_view upper_word) {
    if (text_.size() - pos_ < upper_word.size()) return false;
    for (std::size_t i = 0; i < upper_word.size(); ++i) {
      if (to_upper_ascii(text_[pos_ + i]) != upper_word[i]) return false;
    }
    pos_ += upper_word.size();
    return true;
  }

  // True when at least one blank was skipped.
  bool skip_blanks() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() &&
           (text_[pos_] == L' ' || text_[pos_] == L'\t')) {
      ++pos_;
    }
    return pos_ != start;
  }

  bool at_end() const { return pos_ == text_.size(); }

 private:
  std::wstring_view text_;
  std::size_t pos_ = 0;
};

struct DigitCount {
  std::size_t min = 0;
  std::size_t max = 0;
};

// Three numbers joined by `separator`, each with its count of digits.
std::optional<std::array<int, 3>> read_three_numbers(
    Scanner& in, wchar_t separator, const std::array<DigitCount, 3>& digits) {
  std::array<int, 3> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0 && !in.accept(separator)) return std::nullopt;
    const auto number = in.number(digits[i].min, digits[i].max);
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  return numbers;
}

// "MM/DD/YYYY"
std::optional<CalendarDate> read_month_first_date(Scanner& in) {
  const auto n = read_three_numbers(in, L'/', {{{1, 2}, {1, 2}, {4, 4}}});
  if (!n) return std::nullopt;
  return CalendarDate{(*n)[2], (*n)[0], (*n)[1]};
}

// "YYYY-MM-DD"
std::optional<CalendarDate> read_iso_date(Scanner& in) {
  const auto n = read_three_numbers(in, L'-', {{{4, 4}, {1, 2}, {1, 2}}});
  if (!n) return std::nullopt;
  return CalendarDate{(*n)[0], (*n)[1], (*n)[2]};
}

// "HH:MM[:SS]" with an optional AM or PM marker, which asks for an hour
// from 1 to 12.
std::optional<ClockTime> read_clock(Scanner& in) {
  const auto hour = in.number(1, 2);
  if (!hour || !in.accept(L':')) return std::nullopt;
  const auto minute = in.number(2, 2);
  if (!minute) return std::nullopt;
  ClockTime clock{*hour, *minute, 0};
  if (in.accept(L':')) {
    const auto second = in.number(2, 2);
    if (!second) return std::nullopt;
    clock.second = *second;
  }
  in.skip_blanks();
  const bool am = in.accept_word(L"AM");
  const bool pm = !am && in.accept_word(L"PM");
  if (am || pm) {
    if (clock.hour < 1 || clock.hour > 12) return std::nullopt;
    clock.hour = clock.hour % 12 + (pm ? 12 : 0);
  }
  return clock;
}

}  // namespace

DateTime DateTime::parse(std::wstring_view text) {
  Scanner in(text);
  in.skip_blanks();
  const Scanner start = in;
  auto date = read_month_first_date(in);
  if (!date) {
    in = start;
    date = read_iso_date(in);
  }
  if (!date || !in.skip_blanks()) return DateTime(Status::invalid);
  const auto clock = read_clock(in);
  in.skip_blanks();
  if (!clock || !in.at_end()) return DateTime(Status::invalid);
  return DateTime(date->year, date->month, date->day, clock->hour,
                  clock->minute, clock->second);
}

}  // namespace tolmira::time
