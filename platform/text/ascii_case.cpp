/*
 * Case-folds only A to Z, by shifting each by the distance from 'A' to 'a'; texts of different
 * sizes are unequal at once, and every other character compares as it stands.
 */
#include "platform/text/ascii_case.h"

#include <cstddef>

namespace tolmira::text {
namespace {

wchar_t lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

bool ascii_iequals(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::wstring ascii_lower(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = lower(c);
  return out;
}

}  // namespace tolmira::text
