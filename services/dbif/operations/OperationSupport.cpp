/*
 * Two text tests: whether a text is a 12-digit hexadecimal MAC, and the leading integer of a count
 * column, limited to the range of int.
 */
#include "services/dbif/operations/OperationSupport.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace {

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'); }

}  // namespace

bool IsMacAddress(std::wstring_view text) {
  return text.size() == 12 && std::all_of(text.begin(), text.end(), IsHexDigit);
}

int NumberFromText(std::wstring_view text) {
  std::string digits;
  for (const wchar_t c : text) {
    // Reading stops at the first non-ASCII character, so nothing after it counts.
    if (c > 0x7F) break;
    digits += static_cast<char>(c);
  }
  const std::size_t start = digits.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  long long value = 0;
  const char* begin = digits.data() + start;
  if (*begin == '+') ++begin;
  // With no digits ("abc", "-") or a number too big for long long, value stays 0; "3000000000"
  // gives INT_MAX.
  std::from_chars(begin, digits.data() + digits.size(), value);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
