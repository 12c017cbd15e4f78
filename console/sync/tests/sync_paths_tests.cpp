/*
 * Table checks of the path helpers on UNC, drive and relative forms: the share root, the package
 * folder cut at the last point, the folders to create that stop at the root, and which package
 * names count as one plain entry.
 */
#include "console/sync/SyncPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SyncPaths, ShareRootIsHostAndShare) {
  EXPECT_EQ(SyncShareRoot(L"\\\\HOST\\SHARE\\apps\\x"), L"\\\\HOST\\SHARE");
  EXPECT_EQ(SyncShareRoot(L"\\\\HOST\\SHARE"), L"\\\\HOST\\SHARE");
  // A drive path has no share, so the result is empty.
  EXPECT_EQ(SyncShareRoot(L"C:\\rep"), L"");
}

TEST(SyncPaths, PackageFolderDropsOnlyTheLastExtension) {
  // Only the last point goes, so the inner ".b" stays.
  EXPECT_EQ(CutBeforeLastPoint(L"\\\\H\\S\\a.b.tsp"), L"\\\\H\\S\\a.b");
  EXPECT_EQ(CutBeforeLastPoint(L"C:\\rep\\plain"), L"C:\\rep\\plain");
}

TEST(SyncPaths, FoldersToCreateStopBelowTheRoot) {
  struct Case {
    std::wstring folder;
    std::vector<std::wstring> expected;
  };
  for (const Case& c : {
           // The share root "\\H\S" is never listed, and neither is "C:\". A relative path has no
           // root, so only the folder itself is returned.
           Case{L"\\\\H\\S\\a\\b", {L"\\\\H\\S\\a\\b", L"\\\\H\\S\\a"}},
           Case{L"\\\\H\\S\\a", {L"\\\\H\\S\\a"}},
           Case{L"C:\\x\\y\\z", {L"C:\\x\\y\\z", L"C:\\x\\y", L"C:\\x"}},
           Case{L"rel\\dir", {L"rel\\dir"}},
       }) {
    EXPECT_EQ(FolderAndParentsBelowRoot(c.folder), c.expected);
  }
}

TEST(SyncPaths, PackageNamesMustBeOneEntry) {
  for (const wchar_t* good : {L"pkg.tsp", L"a.b.tsp", L"folder"}) EXPECT_TRUE(IsPlainEntryName(good)) << good;
  // "C:x" has no separator, but its ':' still marks it as a drive form.
  for (const wchar_t* bad : {L"", L".", L"..", L"..\\up", L"a/b", L"C:x"}) EXPECT_FALSE(IsPlainEntryName(bad)) << bad;
}

}  // namespace
