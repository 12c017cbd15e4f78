/*
 * Checks that CTokenList joins its items with a separator, refuses duplicates when asked to,
 * removes items, and splits text back into items under both modes of Split.
 */
#include "common/token_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the items out in order so they can be compared as a vector.
std::vector<std::wstring> items(const CTokenList& list) { return {list.GetItems().begin(), list.GetItems().end()}; }

TEST(CTokenList, JoinsItemsWithTheSeparator) {
  CTokenList list;
  EXPECT_EQ(list.GetSeparator(), L"*~*");
  EXPECT_EQ(list.GetJoinedLength(), 1);
  EXPECT_EQ(list.Join(), L"");
  list.Add(L"A", true);
  list.Add(L"", true);
  list.Add(L"C", true);
  // Three items with lengths 1, 0 and 1 total 2; two separators of 3 add 6; with the terminator
  // that makes 9.
  EXPECT_EQ(list.GetJoinedLength(), 9);
  EXPECT_EQ(list.Join(), L"A*~**~*C");
  EXPECT_EQ(list.Join(), L"A*~**~*C");
  list.SetSeparator(L",");
  EXPECT_EQ(list.Join(), L"A,,C");
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetTotal(), 0);
  EXPECT_EQ(list.GetSeparator(), L",");
}

TEST(CTokenList, DuplicatesAreAddedOnlyWhenAllowed) {
  CTokenList list;
  list.Add(L"ON", false);
  list.Add(L"ON", false);
  list.Add(L"on", false);
  EXPECT_EQ(list.GetCount(), 2);
  // Matching is case-sensitive, so "on" is added beside "ON" while the second "ON" is dropped,
  // giving a total of 4.
  EXPECT_EQ(list.GetTotal(), 4);
  list.Add(L"ON", true);
  EXPECT_EQ(items(list), (std::vector<std::wstring>{L"ON", L"on", L"ON"}));
  EXPECT_TRUE(list.Contains(L"on"));
  EXPECT_FALSE(list.Contains(L"On"));
}

TEST(CTokenList, RemovesTheFirstOrEveryEqualItem) {
  CTokenList list;
  for (const auto* item : {L"x", L"y", L"x", L"x"}) list.Add(item, true);
  // With firstOnly only the first "x" goes; without it every remaining "x" goes, and the total
  // follows.
  EXPECT_TRUE(list.Remove(L"x", true));
  EXPECT_EQ(items(list), (std::vector<std::wstring>{L"y", L"x", L"x"}));
  EXPECT_TRUE(list.Remove(L"x", false));
  EXPECT_EQ(items(list), std::vector<std::wstring>{L"y"});
  EXPECT_EQ(list.GetTotal(), 1);
  EXPECT_FALSE(list.Remove(L"z", false));
}

TEST(CTokenList, SplitCutsTextAtEachSeparator) {
  struct Case {
    bool replace;
    std::wstring_view separator;
    std::wstring_view text;
    std::vector<std::wstring> items;
    int count;
  };
  // A trailing separator gives no empty last piece, but a leading or doubled one gives empty
  // pieces. Without replace, the list's own "*~*" is used and the separator argument is ignored;
  // the duplicate "a" is left out but still counted.
  const Case cases[] = {
      {true, L"*~*", L"x*~*y*~*", {L"x", L"y"}, 2},
      {true, L"*~*", L"*~*x", {L"", L"x"}, 2},
      {true, L"*~*", L"a*~**~*c", {L"a", L"", L"c"}, 3},
      {true, L"*~*", L"a*~*a", {L"a", L"a"}, 2},
      {true, L",", L"1,2,3", {L"1", L"2", L"3"}, 3},
      {true, L"*~*", L"", {}, 0},
      {false, L"ignored", L"a*~*a", {L"a"}, 2},
      {false, L",", L"1,2", {L"1,2"}, 1},
  };
  for (const Case& c : cases) {
    CTokenList list;
    int count = -1;
    EXPECT_TRUE(list.Split(c.replace, c.separator, c.text, count));
    EXPECT_EQ(items(list), c.items);
    EXPECT_EQ(count, c.count);
    // Split never changes the list's own separator.
    EXPECT_EQ(list.GetSeparator(), L"*~*");
  }
}

TEST(CTokenList, SplitWithReplaceClearsAndWithoutKeepsTheItems) {
  CTokenList list;
  int count = 0;
  list.Add(L"old", true);
  // Without replace the list keeps "old", and the repeated "old" is counted but not added again.
  list.Split(false, L"", L"old*~*new", count);
  EXPECT_EQ(items(list), (std::vector<std::wstring>{L"old", L"new"}));
  EXPECT_EQ(count, 2);
  list.Split(true, L";", L"fresh", count);
  EXPECT_EQ(items(list), std::vector<std::wstring>{L"fresh"});
}

TEST(CTokenList, AnEmptySeparatorIsRefused) {
  CTokenList list;
  list.Add(L"kept", true);
  int count = -1;
  // An empty separator passed with replace is refused before the list is cleared; without replace,
  // the list's own separator being empty is refused.
  EXPECT_FALSE(list.Split(true, L"", L"a,b", count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(items(list), std::vector<std::wstring>{L"kept"});
  list.SetSeparator(L"");
  EXPECT_FALSE(list.Split(false, L"*~*", L"a", count));
}

}  // namespace
