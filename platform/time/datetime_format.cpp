// Formatting with strftime-style codes. The names of days and months and the
// AM/PM markers are fixed English texts whatever the process locale, since
// the formatted texts go into files, logs and lists that other code reads.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "platform/time/datetime.h"

namespace tolmira::time {

namespace {

constexpr std::array<const wchar_t*, 7> kDayNames = {
    L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
constexpr std::array<const wchar_t*, 12> kMonthNames = {
    L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
    L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// A code that stands for a number: its value, padded on the left with `pad`
// to `width` characters.
struct NumberCode {
  wchar_t code;
  int value;
  std::size_t width;
  wchar_t pad;
};

void append_number(std::wstring& out, const NumberCode& number) {
  const std::wstring digits = std::to_wstring(number.value);
  if (digits.size() < number.width) {
    out.append(number.width - digits.size(), number.pad);
  }
  out += digits;
}

int twelve_hour(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

}  // namespace

std::wstring DateTime::format(std::wstring_view pattern) const {
  std::wstring out;
  if (!is_valid()) return out;
  const Parts p = parts();
  const NumberCode numbers[] = {
      {L'Y', p.year, 1, L'0'},
      {L'y', p.year % 100, 2, L'0'},
      {L'm', p.month, 2, L'0'},
      {L'd', p.day, 2, L'0'},
      {L'e', p.day, 2, L' '},
      {L'H', p.hour, 2, L'0'},
      {L'I', twelve_hour(p.hour), 2, L'0'},
      {L'M', p.minute, 2, L'0'},
      {L'S', p.second, 2, L'0'},
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != L'%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const wchar_t code = pattern[++i];
    const auto number =
        std::find_if(std::begin(numbers), std::end(numbers),
                     [code](const NumberCode& n) { return n.code == code; });
    if (number != std::end(numbers)) {
      append_number(out, *number);
    } else if (code == L'p') {
      out += p.hour < 12 ? L"AM" : L"PM";
    } else if (code == L'a') {
      out += kDayNames[p.day_of_week - 1];
    } else if (code == L'b') {
      out += kMonthNames[p.month - 1];
    } else if (code == L'%') {
      out += L'%';
    } else {
      out += L'%';
      out += code;
    }
  }
  return out;
}

}  // namespace tolmira::time
