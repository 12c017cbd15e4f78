/*
 * Checks that a password scrambles to fixed hex text and comes back unchanged, that malformed text
 * is refused, and that each thread gets its own buffer for the unscrambled result.
 */
#include "common/password_scrambler.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(PasswordScrambler, PasswordsRoundTrip) {
  struct Case {
    std::wstring_view plain;
    std::wstring_view scrambled;
  };
  // Each UTF-8 byte of the password becomes two hex digits, so "abc" gives 6 characters and the
  // five-byte "päss" gives 10. Lowercase hex digits are read the same as uppercase.
  const Case cases[] = {
      {L"abc", L"9E9D9C"},
      {L"", L""},
      {L"VandLoft", L"A99E919BB390998B"},
      {L"p\u00e4ss", L"8F3C5B8C8C"},  // UTF-8 bytes 70 C3 A4 73 73
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScramblePassword(c.plain), c.scrambled);
    EXPECT_EQ(UnscramblePasswordText(c.scrambled), std::wstring(c.plain));
    const wchar_t* plain = UnscramblePassword(c.scrambled);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::wstring_view(plain), c.plain);
  }
  EXPECT_EQ(UnscramblePasswordText(L"9e9d9c"), L"abc");
}

TEST(PasswordScrambler, MalformedTextsAreRefused) {
  // Text is refused for an odd length, a character that is not a hex digit, or a leading space.
  for (const std::wstring_view text : {L"9E9", L"9G", L"ZZ9E", L" 9E", L"9E9D9", L"\u00e99E"}) {
    EXPECT_EQ(UnscramblePasswordText(text), std::nullopt);
    EXPECT_EQ(UnscramblePassword(text), nullptr);
  }
  // kMaxScrambledChars is the longest text accepted; two more characters make it too long.
  const std::wstring longest(kMaxScrambledChars, L'9');
  EXPECT_NE(UnscramblePassword(longest), nullptr);
  EXPECT_EQ(UnscramblePassword(longest + L"99"), nullptr);
}

// The pointer from UnscramblePassword stays valid after another thread makes its own call.
TEST(PasswordScrambler, EachThreadHasItsOwnBuffer) {
  const wchar_t* mine = UnscramblePassword(L"9E9D9C");
  std::wstring theirs;
  std::thread other([&] { theirs = UnscramblePassword(ScramblePassword(L"other")); });
  other.join();
  EXPECT_EQ(std::wstring_view(mine), L"abc");
  EXPECT_EQ(theirs, L"other");
}

}  // namespace
