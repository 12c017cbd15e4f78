/*
 * Converts text between wchar_t strings, UTF-8 and UTF-16 with hand-written coders that swap
 * invalid input for U+FFFD, and maps case through one locale built on first use. Every public
 * conversion runs a private coder over each character or unit; the UTF-16 paths share one decoder
 * that reads units through an accessor, so a u16string and raw little-endian bytes decode alike.
 */
#include "platform/text/text.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace tolmira::text {
namespace {

// Decodes one UTF-8 sequence at s[i]; advances i. Overlong forms, surrogates,
// values past U+10FFFF and truncated sequences give the replacement character
// and consume one byte, so that decoding always makes progress.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // The lead byte's high bits fix the length and keep its payload bits; min is the smallest value
  // that needs this length, which rejects overlong forms such as C0 AF.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2; cp = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3; cp = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4; cp = b0 & 0x07; min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // A sequence cut by the end of the text: only the lead is consumed, so the bytes left are each
  // decoded on their own.
  if (i + len > s.size()) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    // Six bits per continuation: E2 82 AC gives 2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += len;
  return cp;
}

void encode_utf8(char32_t cp, std::string& out) {
  // Values that are not scalar values, such as a lone surrogate held in a wchar_t, are written as
  // U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void encode_utf16(char32_t cp, std::u16string& out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

template <typename Unit>
std::wstring decode_utf16(std::size_t count, Unit unit_at) {
  std::wstring out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t u = unit_at(i);
    // A high surrogate combines only with a low one right after it: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
      const char16_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // Any surrogate left unpaired, high or low, becomes one replacement.
    if (u >= 0xD800 && u <= 0xDFFF) {
      out += static_cast<wchar_t>(kReplacement);
    } else {
      out += static_cast<wchar_t>(u);
    }
  }
  return out;
}

// Case mapping follows Unicode whatever the process locale is.
locale_t unicode_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // Falls back to the C locale when C.UTF-8 cannot be made; the static is initialised once, on
    // the first call.
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

wint_t upper(wchar_t c) { return towupper_l(static_cast<wint_t>(c), unicode_locale()); }
wint_t lower(wchar_t c) { return towlower_l(static_cast<wint_t>(c), unicode_locale()); }

bool is_trim_space(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  std::wstring out;
  // One byte yields at most one character, so this reserve is an upper bound.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) out += static_cast<wchar_t>(decode_utf8(utf8, i));
  return out;
}

std::string narrow(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) encode_utf8(static_cast<char32_t>(c), out);
  return out;
}

std::u16string to_utf16(std::wstring_view wide) {
  std::u16string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) encode_utf16(static_cast<char32_t>(c), out);
  return out;
}

std::wstring from_utf16(std::u16string_view utf16) {
  return decode_utf16(utf16.size(), [&](std::size_t i) { return utf16[i]; });
}

std::string to_utf16le_bytes(std::wstring_view wide) {
  const std::u16string units = to_utf16(wide);
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::wstring from_utf16le_bytes(std::string_view bytes) {
  std::wstring out = decode_utf16(bytes.size() / 2, [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  });
  // bytes.size() / 2 units are decoded; a leftover odd byte adds one replacement.
  if (bytes.size() % 2 != 0) out += static_cast<wchar_t>(kReplacement);
  return out;
}

std::wstring to_upper(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = static_cast<wchar_t>(upper(c));
  return out;
}

std::wstring to_lower(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = static_cast<wchar_t>(lower(c));
  return out;
}

int icompare(std::wstring_view a, std::wstring_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = upper(a[i]);
    const auto cb = upper(b[i]);
    // Both sides are upper-mapped before comparing, so the order follows the upper-case code
    // values.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // With equal common prefixes the shorter text sorts first.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool iequals(std::wstring_view a, std::wstring_view b) {
  // The size check skips mapping characters when the lengths already differ.
  return a.size() == b.size() && icompare(a, b) == 0;
}

std::wstring trim(std::wstring_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_trim_space(s[b])) ++b;
  while (e > b && is_trim_space(s[e - 1])) --e;
  return std::wstring(s.substr(b, e - b));
}

// Each byte is widened for the test, so only ASCII white space matches and bytes of multi-byte
// UTF-8 sequences stay.
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_trim_space(static_cast<wchar_t>(s[b]))) ++b;
  while (e > b && is_trim_space(static_cast<wchar_t>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace tolmira::text
