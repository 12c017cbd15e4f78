/*
 * Checks two backslash helpers against tables of paths: one adds a single trailing backslash to a
 * folder path, the other collapses doubled backslashes, in place, in a string or in a terminated
 * buffer.
 */
#include "common/backslashes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WithTrailingBackslash, EndsAFolderWithOneBackslash) {
  // A path that already ends in a backslash, even in two, is left as it is, and an empty path
  // stays empty; a forward slash is not taken as an ending, so a backslash is added after it.
  const struct {
    std::wstring_view path;
    std::wstring_view result;
  } cases[] = {
      {L"\\\\srv\\rep", L"\\\\srv\\rep\\"},
      {L"\\\\srv\\rep\\", L"\\\\srv\\rep\\"},
      {L"\\\\srv\\rep\\\\", L"\\\\srv\\rep\\\\"},
      {L"C:", L"C:\\"},
      {L"\\", L"\\"},
      {L"/srv/rep/", L"/srv/rep/\\"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithTrailingBackslash(c.path), c.result);
}

TEST(CollapseBackslashes, EveryPairBecomesOneBackslash) {
  struct Case {
    std::wstring_view path;
    std::wstring_view collapsed;
  };
  const Case cases[] = {
      {L"C:\\\\Program Files\\\\Citrix\\\\wfica32.exe", L"C:\\Program Files\\Citrix\\wfica32.exe"},
      {L"\\\\server\\share", L"\\server\\share"},
      {L"\\\\\\\\server\\\\share", L"\\\\server\\share"},
      {L"a\\\\\\b", L"a\\\\b"},
      {L"C:\\dir\\file", L"C:\\dir\\file"},
      {L"trailing\\", L"trailing\\"},
      {L"", L""},
  };
  // Pairs are taken from left to right, so three backslashes become two and four also become two.
  // Each case goes through both the std::wstring and the wchar_t* overload, and a null pointer
  // also returns 0.
  for (const Case& c : cases) {
    std::wstring text(c.path);
    EXPECT_EQ(CollapseBackslashes(text), 0);
    EXPECT_EQ(text, c.collapsed);

    std::vector<wchar_t> buffer(c.path.begin(), c.path.end());
    buffer.push_back(L'\0');
    EXPECT_EQ(CollapseBackslashes(buffer.data()), 0);
    EXPECT_EQ(std::wstring_view(buffer.data()), c.collapsed);
  }
  EXPECT_EQ(CollapseBackslashes(static_cast<wchar_t*>(nullptr)), 0);
}

}  // namespace
