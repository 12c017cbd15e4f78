/*
 * Checks the wildcard matcher case by case, then find_files on a folder the test fills: which
 * names a Windows-style pattern picks, their order, the attributes and sizes reported, and the
 * errors for a missing folder and for one above a drive's root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/files/find_files.h"
#include "platform/fs/tests/test_files.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

// As the rows show, "?" stands for exactly one character, case never counts, and a trailing "." or
// ".*" also takes a name with no dot, so "*." matches "noext" but not "a.txt", and "pkg.*" matches
// "pkg".
TEST(Wildcard, MatchesAsWindowsDoes) {
  const struct {
    const wchar_t* name;
    const wchar_t* pattern;
    bool matches;
  } cases[] = {
      {L"a.tsp", L"*.tsp", true},        {L"B.TSP", L"*.tsp", true},       {L"a.tspx", L"*.tsp", false},
      {L"a.tsp.bak", L"*.tsp", false},   {L"noext", L"*.*", true},         {L"noext", L"*", true},
      {L"a.b.c", L"*.c", true},          {L"ab.tsp", L"?.tsp", false},     {L"a.tsp", L"?.TSP", true},
      {L"noext", L"*.", true},           {L"a.txt", L"*.", false},         {L"pkg", L"pkg.*", true},
      {L"pkg.tsp", L"PKG.*", true},      {L"pkg2.tsp", L"pkg.*", false},   {L"abc", L"a*c", true},
      {L"abcbc", L"a*bc", true},         {L"abcd", L"a*c", false},         {L"", L"*", true},
      {L"file", L"file.", true},         {L"x.scr", L"*.scr", true},       {L"aXb", L"a?b", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_wildcard(c.name, c.pattern), c.matches)
        << text::narrow(c.name) << " ~ " << text::narrow(c.pattern);
  }
}

// Names in the order find_files gives them; *found is read unguarded, so callers check found.ok()
// first.
std::vector<std::wstring> names(const Result<std::vector<DirEntry>>& found) {
  std::vector<std::wstring> out;
  for (const auto& entry : *found) out.push_back(entry.name);
  return out;
}

TEST(FindFiles, ListsMatchingEntriesSortedWithoutRegardToCase) {
  testing::TempRoot temp;
  const stdfs::path rep = temp.path() / "shares/Rep";
  // Each file holds the two bytes "12", which is the size checked below.
  for (const char* name : {"b.TSP", "a.tsp", "c.txt", "noext", "d.tsp.bak"}) fixture::write_bytes(rep / name, "12");
  stdfs::create_directories(rep / "Sub");
  using Names = std::vector<std::wstring>;
  const struct {
    const wchar_t* pattern;
    Names expected;
  } cases[] = {
      {L"\\\\localhost\\rep\\*.tsp", {L"a.tsp", L"b.TSP"}},
      {L"\\\\localhost\\REP\\*.*", {L"a.tsp", L"b.TSP", L"c.txt", L"d.tsp.bak", L"noext", L"Sub"}},
      {L"\\\\localhost\\rep\\*.", {L"noext", L"Sub"}},
      {L"\\\\localhost\\rep\\A.TSP", {L"a.tsp"}},
      {L"\\\\localhost\\rep\\*.zip", {}},
  };
  // The share is named rep or REP yet lies at shares/Rep, and the folder Sub is listed among the
  // files, placed by case-blind order.
  for (const auto& c : cases) {
    const auto found = find_files(c.pattern);
    ASSERT_TRUE(found.ok()) << text::narrow(c.pattern);
    EXPECT_EQ(names(found), c.expected) << text::narrow(c.pattern);
  }
  const auto all = find_files(rep / "*");
  ASSERT_TRUE(all.ok());
  for (const auto& entry : *all) {
    EXPECT_EQ(entry.attributes, entry.name == L"Sub" ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(entry.size, entry.name == L"Sub" ? 0U : 2U);
  }
}

TEST(FindFiles, MissingFolderIsAnError) {
  testing::TempRoot temp;
  // Climbing above the drive's root is refused as a bad name rather than reported as missing.
  EXPECT_EQ(find_files(L"C:\\none\\*.*").error(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(find_files(L"C:\\..\\*.*").error(), ERROR_BAD_PATHNAME);
}

}  // namespace
}  // namespace tolmira::fs
