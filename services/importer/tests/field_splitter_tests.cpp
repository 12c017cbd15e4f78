// Splitting at a delimiter: empty fields between and before delimiters,
// none after the last one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/importer/FieldSplitter.h"

// Checks FieldSplitter against a table of delimiters, texts and expected fields. Each case first
// splits an unrelated text, so every expectation also shows that a later Split replaces the
// earlier fields rather than adding to them. The cases cover a two-character delimiter that
// contains a shorter match inside a field, an empty text giving no fields, and an empty delimiter
// giving no fields at all.
struct SplitCase {
  const wchar_t* delimiter;
  const wchar_t* text;
  std::vector<std::wstring> fields;
};

class FieldSplitterTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FieldSplitterTest, SplitsAsDocumented) {
  FieldSplitter splitter(GetParam().delimiter);
  splitter.Split(L"left,over");
  splitter.Split(GetParam().text);
  EXPECT_EQ(splitter.Fields(), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldSplitterTest,
    ::testing::Values(SplitCase{L",", L"a,b,c", {L"a", L"b", L"c"}},
                      SplitCase{L",", L"a,,c", {L"a", L"", L"c"}},
                      SplitCase{L",", L",a", {L"", L"a"}},
                      SplitCase{L",", L"a,", {L"a"}},
                      SplitCase{L",", L"a,,", {L"a", L""}},
                      SplitCase{L",", L"", {}},
                      SplitCase{L",", L"plain", {L"plain"}},
                      SplitCase{L"=", L"KEY=A,B", {L"KEY", L"A,B"}},
                      SplitCase{L"::", L"a::b:c::", {L"a", L"b:c"}},
                      SplitCase{L"", L"a,b", {}}));
