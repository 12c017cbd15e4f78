/*
 * Scans for the numeric prefix by hand with SkipDigits, then converts only that prefix with
 * std::from_chars, which always takes '.' as the point.
 */
#include "common/schema_version.h"

#include <charconv>
#include <cwctype>
#include <string>

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::size_t SkipDigits(std::wstring_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

}  // namespace

std::optional<double> SchemaVersionNumber(std::wstring_view text) {
  std::size_t start = 0;
  while (start < text.size() && std::iswspace(static_cast<wint_t>(text[start]))) ++start;
  std::size_t end = start;
  if (end < text.size() && (text[end] == L'+' || text[end] == L'-')) ++end;
  const std::size_t integer = end;
  end = SkipDigits(text, end);
  bool digits = end > integer;
  if (end < text.size() && text[end] == L'.') {
    const std::size_t fraction = SkipDigits(text, end + 1);
    // A point needs digits on at least one side: ".5" and "5." are kept, while "." or "-." gives
    // nothing.
    if (digits || fraction > end + 1) {
      digits = true;
      end = fraction;
    }
  }
  if (!digits) return std::nullopt;
  if (end < text.size() && (text[end] == L'e' || text[end] == L'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == L'+' || text[exponent] == L'-')) ++exponent;
    const std::size_t exponentEnd = SkipDigits(text, exponent);
    // An "e" without digits after it is left out of the number: "3e" and "3e+" both read as 3.
    if (exponentEnd > exponent) end = exponentEnd;
  }
  // The prefix is plain ASCII; from_chars does not take a leading '+'.
  std::string number;
  for (std::size_t i = start; i < end; ++i) {
    if (text[i] != L'+') number += static_cast<char>(text[i]);
  }
  double value = 0.0;
  // The text handed over already has the shape from_chars parses: " -3.02e1x" passes "-3.02e1" and
  // gives -30.2.
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}
