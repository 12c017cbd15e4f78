/*
 * Byte-level checks and conversions on string views, done before caller text reaches the terminal
 * or a file; nothing here allocates, and HoldsPathControl builds on HoldsLineBreak.
 */
#include "mgmt/termcfg/TextRules.h"

#include <climits>

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string_view CutText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // Example: "é" is C3 A9; with limit 1, text[1] is A9, so end backs off to 0 and the result is
  // empty rather than a lone C3.
  std::size_t end = limit;
  // Back off over continuation bytes (10xxxxxx) to the start of the cut sequence.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

int LeadingDecimal(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits stop adding once the value passes INT_MAX, so the long long cannot overflow:
    // "99999999999" ends as INT_MAX and "-2147483648" as INT_MIN.
    if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HoldsPathControl(std::string_view text) {
  return HoldsLineBreak(text) || text.find("..") != std::string_view::npos ||
         text.find_first_of("\\/") != std::string_view::npos;
}
