/*
 * Tests the UTF-8 and UTF-16 conversions, including how each broken sequence turns into
 * replacement characters, the Unicode case functions, trim and the fixed-field copies.
 */
#include <gtest/gtest.h>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

using namespace tolmira::text;

namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::wstring wide;
};

TEST(TextConversion, DecodesUtf8AndReplacesInvalidSequences) {
  // Each rejected lead byte costs one replacement and the bytes after it are read afresh: in F4 90
  // 80 80 the lead decodes past U+10FFFF, then the three continuation bytes each fail as leads,
  // giving four.
  const Utf8Case cases[] = {
      {"ascii", "abc", L"abc"},
      {"two-byte", "\xC3\xA9t\xC3\xA9", L"\u00e9t\u00e9"},
      {"three-byte", "\xE2\x82\xAC", L"\u20ac"},
      {"four-byte", "\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
      {"truncated at end", "ab\xE2\x82", L"ab\ufffd\ufffd"},
      {"lone continuation", "\x80x", L"\ufffdx"},
      {"overlong slash", "\xC0\xAF", L"\ufffd\ufffd"},
      {"surrogate", "\xED\xA0\x80", L"\ufffd\ufffd\ufffd"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", L"\ufffd\ufffd\ufffd\ufffd"},
      {"invalid lead", "\xFF", L"\ufffd"},
      {"embedded nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(widen(c.utf8), c.wide) << c.name;
}

TEST(TextConversion, RoundTripsThroughUtf8AndUtf16) {
  const std::wstring samples[] = {L"", L"plain", L"Gr\u00fc\u00dfe \u65e5\u672c",
                                  std::wstring(1, static_cast<wchar_t>(0x10348))};
  for (const auto& s : samples) {
    EXPECT_EQ(widen(narrow(s)), s);
    EXPECT_EQ(from_utf16(to_utf16(s)), s);
    EXPECT_EQ(from_utf16le_bytes(to_utf16le_bytes(s)), s);
  }
  // U+10348 takes a surrogate pair: 0x348 gives high 0xD800 and low 0xDF48.
  EXPECT_EQ(to_utf16(std::wstring(1, static_cast<wchar_t>(0x10348))).size(), 2u);
}

TEST(TextConversion, ReplacesBrokenUtf16) {
  EXPECT_EQ(from_utf16(u"\xD800x"), L"\ufffdx");
  EXPECT_EQ(from_utf16(u"x\xDC00"), L"x\ufffd");
  // The three bytes hold one unit, 0x0061, and an odd byte left over that becomes one replacement.
  EXPECT_EQ(from_utf16le_bytes(std::string("a\0b", 3)), L"a\ufffd");
  // A lone surrogate cannot be encoded, so it goes out as the UTF-8 form of U+FFFD.
  EXPECT_EQ(narrow(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextCase, ComparesWithoutRegardToCase) {
  EXPECT_TRUE(iequals(L"Software\\Tolmira", L"SOFTWARE\\tolmira"));
  EXPECT_TRUE(iequals(L"\u00e9t\u00e9", L"\u00c9T\u00c9"));
  EXPECT_FALSE(iequals(L"abc", L"abcd"));
  EXPECT_LT(icompare(L"abc", L"ABD"), 0);
  EXPECT_EQ(icompare(L"", L""), 0);
  EXPECT_EQ(to_upper(L"mixed Case"), L"MIXED CASE");
  EXPECT_EQ(trim(L" \t value \r\n"), L"value");
  EXPECT_EQ(trim(std::string("  x ")), "x");
}

TEST(BoundedCopy, CutsAndTerminates) {
  // Five places hold four characters and the terminator.
  wchar_t field[5];
  copy_bounded(field, std::wstring_view(L"abcdefgh"));
  EXPECT_EQ(std::wstring_view(field), L"abcd");
  copy_bounded(field, std::wstring_view(L"ab"));
  EXPECT_EQ(std::wstring_view(field), L"ab");
  copy_bounded(field, static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(std::wstring_view(field), L"");
  char narrow_field[3];
  copy_bounded(narrow_field, "xyz");
  EXPECT_EQ(std::string_view(narrow_field), "xy");
  // field_view stops at the field's end when no terminator is found.
  const wchar_t unterminated[3] = {L'a', L'b', L'c'};
  EXPECT_EQ(field_view(unterminated), L"abc");
}

}  // namespace
