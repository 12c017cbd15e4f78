// Lines of registry-file sections: names, values, multi_sz items, the lines
// written back, and what the section handlers make of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mgmt/filter/RegEntry.h"
#include "mgmt/filter/SectionHandlers.h"

namespace {

struct LineCase {
  std::wstring line;
  std::wstring name;
  std::wstring value;
};

TEST(EntryLine, SplitsNameAndValue) {
  // A quoted name ends at the first unescaped quote and keeps its escapes. Text between the
  // closing quote and the equals sign is dropped, as in "Name"  junk =hex:01. Only a bare @
  // becomes the empty name, and an unclosed quote falls back to the bare form.
  const LineCase cases[] = {
      {L"\"Color\"=\"red\"", L"Color", L"\"red\""},
      {L"\"Path\"=\"a=b\"", L"Path", L"\"a=b\""},
      {L"\"a=b\"=dword:00000001", L"a=b", L"dword:00000001"},
      {L"\"Name\"  junk =hex:01", L"Name", L"hex:01"},
      {L"\"a\\\"b\"=\"x\"", L"a\\\"b", L"\"x\""},
      {L"\"C:\\\\\"=\"\"", L"C:\\\\", L"\"\""},
      {L"Color=\"red\"", L"Color", L"\"red\""},
      {L"@=\"default\"", L"", L"\"default\""},
      {L"\"@\"=\"named at\"", L"@", L"\"named at\""},
      {L"\"\"=\"x\"", L"", L"\"x\""},
      {L"NoEquals", L"NoEquals", L""},
      {L"\"Quoted\"", L"Quoted", L""},
      {L"\"Open=1", L"\"Open", L"1"},
      {L"Empty=", L"Empty", L""},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    const EntryLine parsed = ParseEntryLine(c.line);
    EXPECT_EQ(parsed.name, c.name) << c.line;
    EXPECT_EQ(parsed.value, c.value) << c.line;
  }
}

TEST(EntryLine, SplitsMultiSzItems) {
  // Quotes pair up from the left. In "a","b the b has no closing quote and is lost, and a value no
  // longer than the prefix gives no items.
  const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
      {L"multi_sz:\"\",\"HKEY_LOCAL_MACHINE\\Software\\Policies\"", {L"", L"HKEY_LOCAL_MACHINE\\Software\\Policies"}},
      {L"multi_sz:\"a\" , junk \"b\"", {L"a", L"b"}},
      {L"multi_sz:\"a\",\"b", {L"a"}},
      {L"multi_sz:", {}},
      {L"multi", {}},
      {L"", {}},
  };
  for (const auto& [value, items] : cases) EXPECT_EQ(SplitMultiSz(value), items) << value;
}

// The quoted name @ is not the default value, so it is written quoted; a bare name gains quotes.
TEST(EntryLine, WritesTheDefaultValueAsAt) {
  EXPECT_EQ(FormatEntryLine(RegEntry(L"K", L"@=\"x\"")), L"@=\"x\"");
  EXPECT_EQ(FormatEntryLine(RegEntry(L"K", L"\"@\"=\"x\"")), L"\"@\"=\"x\"");
  EXPECT_EQ(FormatEntryLine(RegEntry(L"K", L"Plain=dword:00000002")), L"\"Plain\"=dword:00000002");
}

TEST(EntryLine, KeysOfOtherSectionsNeverMeet) {
  // Section K\Ab with value "c" and section K\A with value "bc" are two
  // entries, however their texts run together.
  EntryMap entries;
  EXPECT_TRUE(InsertEntry(entries, RegEntry(L"K\\Ab", L"\"c\"=\"1\"")));
  EXPECT_TRUE(InsertEntry(entries, RegEntry(L"K\\A", L"\"bc\"=\"2\"")));
  // A repeated key is refused, and the first value, 2, stays.
  EXPECT_FALSE(InsertEntry(entries, RegEntry(L"K\\A", L"\"bc\"=\"3\"")));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at({L"K\\A", L"bc"}).Value(), L"\"2\"");
}

TEST(KeepSet, KeepsAKeyThroughItsAncestors) {
  KeepSetHandler keep;
  // The section name plays no part; only the items count, and the empty item adds nothing that
  // IsKept can reach.
  keep.HandleLine(L"Keep-SectionSubsection", L"\"Policies\"=multi_sz:\"\",\"HKEY_LOCAL_MACHINE\\Software\\Policies\"");
  EXPECT_TRUE(keep.IsKept(L"HKEY_LOCAL_MACHINE\\Software\\Policies"));
  EXPECT_TRUE(keep.IsKept(L"HKEY_LOCAL_MACHINE\\Software\\Policies\\System\\Deep"));
  // PoliciesX trims to HKEY_LOCAL_MACHINE\Software, which is not in the set, so a shared text
  // prefix is not enough. The upper-case SOFTWARE is compared exactly.
  EXPECT_FALSE(keep.IsKept(L"HKEY_LOCAL_MACHINE\\Software\\PoliciesX"));
  EXPECT_FALSE(keep.IsKept(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies"));
  EXPECT_FALSE(keep.IsKept(L"HKEY_LOCAL_MACHINE\\Software"));
}

TEST(InputSection, RewritesEverySoftwareSpellingBeforeMatching) {
  EntryMap result;
  // The section holds the spelling twice, and both must be rewritten for the first input line to
  // match. The second line is dropped because the keep set is empty.
  InsertEntry(result, RegEntry(L"HKEY_LOCAL_MACHINE\\Software\\X\\HKEY_LOCAL_MACHINE\\Software", L"\"v\"=\"t\""));
  KeepSetHandler keep;
  InputSectionHandler input(result, keep);
  input.HandleLine(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\HKEY_LOCAL_MACHINE\\SOFTWARE", L"\"v\"=\"in\"");
  input.HandleLine(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\HKEY_LOCAL_MACHINE\\SOFTWARE", L"\"other\"=\"dropped\"");
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result.begin()->second.Value(), L"\"in\"");
}

}  // namespace
