#include "platform/text/arguments.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"

using namespace tolmira::text;

namespace {

TEST(SplitArguments, SplitsAsTheCRuntimeFillsArgv) {
  const struct {
    const wchar_t* arguments;
    std::vector<std::wstring> words;
  } cases[] = {
      {L"", {}},
      {L" \t ", {}},
      {L"/s /f", {L"/s", L"/f"}},
      {L"  a\t\tb  ", {L"a", L"b"}},
      {L"\"b c\" d", {L"b c", L"d"}},
      {L"a\"b c\"d e", {L"ab cd", L"e"}},
      {L"\"\" x", {L"", L"x"}},
      {L"\"open group", {L"open group"}},
      // Backslashes not before a quote are literal.
      {L"C:\\dir\\ a\\\\b", {L"C:\\dir\\", L"a\\\\b"}},
      // 2n before a quote: n, and the quote groups.
      {L"a\\\\\"b c\"", {L"a\\b c"}},
      {L"\"C:\\dir\\\\\" x", {L"C:\\dir\\", L"x"}},
      // 2n+1 before a quote: n and a literal quote.
      {L"a\\\"b", {L"a\"b"}},
      {L"a\\\\\\\"b c", {L"a\\\"b", L"c"}},
      {L"\"a \\\" b\"", {L"a \" b"}},
      // "" inside a group: a literal quote, the group goes on.
      {L"\"a \"\" b\" c", {L"a \" b", L"c"}},
      {L"\"\"\"\"", {L"\""}},
      // What a shell would read is text here.
      {L"$(touch x); y & z | w > v `u` && t < s", {L"$(touch", L"x);", L"y", L"&", L"z", L"|", L"w", L">", L"v",
                                                     L"`u`", L"&&", L"t", L"<", L"s"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_arguments(c.arguments), c.words) << narrow(c.arguments);
}

}  // namespace
