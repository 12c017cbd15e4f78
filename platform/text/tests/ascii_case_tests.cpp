#include "platform/text/ascii_case.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"

using namespace tolmira::text;

namespace {

// Only A to Z meet a to z; a letter that Unicode case-maps to an ASCII one,
// and the other letters, stay themselves.
TEST(AsciiCase, ComparesTheAsciiLettersOnlyWithoutRegardToCase) {
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    bool equal;
  } cases[] = {
      {L"LocalHost", L"localhost", true},       {L"TOLMIRA-SRV.example", L"tolmira-srv.EXAMPLE", true},
      {L"localho\u017ft", L"localhost", false}, {L"tolm\u0131ra-srv", L"tolmira-srv", false},
      {L"TOLM\u0130RA", L"tolmira", false},     {L"\u212aey", L"key", false},
      {L"\u00e9t\u00e9", L"\u00c9T\u00c9", false}, {L"\u00e9t\u00e9", L"\u00e9t\u00e9", true},
      {L"abc", L"abcd", false},                 {L"", L"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ascii_iequals(c.a, c.b), c.equal) << narrow(c.a) << " / " << narrow(c.b);
    EXPECT_EQ(ascii_iequals(c.b, c.a), c.equal) << narrow(c.b) << " / " << narrow(c.a);
  }
  EXPECT_EQ(ascii_lower(L"MiXed \u00c9T\u00c9 \u0130\u212a"), L"mixed \u00c9t\u00c9 \u0130\u212a");
}

}  // namespace
