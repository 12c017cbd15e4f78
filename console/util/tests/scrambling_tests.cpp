/*
 * Tests that passwords scramble and unscramble back to the same text, non-ASCII included. They
 * also check that each routine's returned pointer stays valid after the other is called, and that
 * malformed scrambled texts give empty passwords.
 */
#include <gtest/gtest.h>

#include "console/util/system/PasswordScrambling.h"

namespace quillane {
namespace {

TEST(PasswordScrambling, RoundTripsAndEachRoutineKeepsItsOwnBuffer) {
  const wchar_t* scrambled = ScrambleString(L"abc");
  EXPECT_STREQ(scrambled, L"9E9D9C");
  const wchar_t* plain = UnscrambleString(L"9E9D9C");
  EXPECT_STREQ(plain, L"abc");
  EXPECT_STREQ(scrambled, L"9E9D9C");
  EXPECT_EQ(UnscrambleToCString(ScrambleString(L"Rep0sitory! é")), L"Rep0sitory! é");
  EXPECT_STREQ(ScrambleString(L""), L"");
}

TEST(PasswordScrambling, MalformedScrambledTextsGiveEmptyPasswords) {
  for (const wchar_t* bad : {L"9E9", L"ZZ", L"9E 9D"}) EXPECT_STREQ(UnscrambleString(bad), L"") << bad;
}

}  // namespace
}  // namespace quillane
