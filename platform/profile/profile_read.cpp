// The reading half of the private-profile functions.
#include <climits>
#include <exception>

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"
#include "platform/text/text.h"

namespace tolmira::profile {
namespace {

// Runs a read; a failure that escapes (memory) gives the fallback.
template <typename T, typename Read>
T guarded(T fallback, Read read) {
  try {
    return read();
  } catch (const std::exception&) {
    return fallback;
  }
}

// Strips one pair of matching outer quotes, double or single, so "\"12\"" becomes "12"; a value
// with only an opening quote, or a lone quote character, comes back as it is.
std::wstring unquote(std::wstring value) {
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::wstring read_value(const fs::PathText& file, std::wstring_view section, std::wstring_view key,
                        std::wstring_view default_value) {
  const auto value = load(file)->value(section, key);
  // Only values found in the file are unquoted; the caller's default comes back untouched.
  return value ? unquote(*value) : std::wstring(default_value);
}

// Reads an optional sign and the digits after it, stopping at the first other character, so
// "42abc" gives 42 and "abc" gives 0, then clamps to the int range.
int leading_integer(std::wstring_view text) {
  std::size_t i = 0;
  // The sign is tested before it is skipped; a '+' is skipped but leaves the value positive.
  const bool negative = i < text.size() && text[i] == L'-';
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - L'0');
    // Accumulation stops once the magnitude passes INT_MAX + 1, which keeps long long from
    // overflowing on long digit runs and still lets "-2147483648" reach INT_MIN; "99999999999"
    // stops at 9999999999 and clamps to INT_MAX.
    if (magnitude > static_cast<long long>(INT_MAX) + 1) break;
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

std::wstring read_string(const fs::PathText& file, std::wstring_view section, std::wstring_view key,
                         std::wstring_view default_value, std::size_t capacity) {
  // capacity counts a terminating null as a C buffer would: a capacity of 6 yields at most 5
  // characters, and 0 yields an empty string. The default is cut the same way.
  return guarded(std::wstring(), [&] {
    std::wstring value = read_value(file, section, key, default_value);
    if (capacity == 0) return std::wstring();
    if (value.size() > capacity - 1) value.resize(capacity - 1);
    return value;
  });
}

std::string read_string(const fs::PathText& file, std::string_view section, std::string_view key,
                        std::string_view default_value, std::size_t capacity) {
  return guarded(std::string(), [&] {
    std::string value =
        text::narrow(read_value(file, text::widen(section), text::widen(key), text::widen(default_value)));
    if (capacity == 0) return std::string();
    if (value.size() > capacity - 1) {
      std::size_t cut = capacity - 1;
      while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
      value.resize(cut);
    }
    return value;
  });
}

int read_int(const fs::PathText& file, std::wstring_view section, std::wstring_view key, int default_value) {
  return guarded(default_value, [&] {
    const std::wstring value = read_value(file, section, key, {});
    // A key that is missing, or present with an empty value, gives the default; any other text
    // goes through leading_integer, even one without digits.
    return value.empty() ? default_value : leading_integer(value);
  });
}

int read_int(const fs::PathText& file, std::string_view section, std::string_view key, int default_value) {
  return read_int(file, text::widen(section), text::widen(key), default_value);
}

std::vector<std::wstring> read_section(const fs::PathText& file, std::wstring_view section) {
  // The section and name listings return an empty vector when the read throws.
  return guarded(std::vector<std::wstring>(), [&] { return load(file)->section_lines(section); });
}

std::vector<std::wstring> section_names(const fs::PathText& file) {
  return guarded(std::vector<std::wstring>(), [&] { return load(file)->section_names(); });
}

std::vector<std::wstring> key_names(const fs::PathText& file, std::wstring_view section) {
  return guarded(std::vector<std::wstring>(), [&] { return load(file)->key_names(section); });
}

}  // namespace tolmira::profile
