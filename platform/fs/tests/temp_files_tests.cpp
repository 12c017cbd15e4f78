/*
 * Tests make_temp_file, which creates an empty, uniquely named file in a folder and returns its
 * name in the form the folder was given, and TempFolder, which makes a uniquely named folder under
 * the system temporary folder and removes it with its contents when it goes.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <set>
#include <system_error>

#include "platform/fs/paths/path_map.h"
#include "platform/fs/files/temp_files.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

TEST(TempFiles, CreatesDistinctFilesNamedInTheFolderForm) {
  testing::TempRoot temp;
  stdfs::create_directories(temp.path() / "drives/c/Tolmira/swrep/temp");
  std::set<std::wstring> seen;
  for (int i = 0; i < 50; ++i) {
    // The folder keeps its trailing backslash; the name returned starts with folder and prefix and
    // ends with the extension given.
    const auto name = make_temp_file(L"C:\\Tolmira\\swrep\\temp\\", L"scr", L"reg");
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(name->rfind(L"C:\\Tolmira\\swrep\\temp\\scr", 0), 0U) << text::narrow(*name);
    EXPECT_EQ(name->substr(name->size() - 4), L".reg");
    const auto mapped = map_path(*name);
    ASSERT_TRUE(mapped.ok());
    EXPECT_TRUE(stdfs::is_regular_file(*mapped));
    EXPECT_EQ(stdfs::file_size(*mapped), 0U);
    seen.insert(*name);
  }
  EXPECT_EQ(seen.size(), 50U);

  // With no extension given, a native folder yields a native name ending in .tmp.
  const auto native = make_temp_file(temp.path(), L"t");
  ASSERT_TRUE(native.ok());
  EXPECT_EQ(stdfs::path(text::narrow(*native)).parent_path(), temp.path());
  EXPECT_EQ(native->substr(native->size() - 4), L".tmp");
}

TEST(TempFiles, MissingFolderIsAnError) {
  testing::TempRoot temp;
  EXPECT_EQ(make_temp_file(L"C:\\none", L"x").error(), ERROR_PATH_NOT_FOUND);
}

TEST(TempFolders, EachIsNewAndGoesWithAllItHolds) {
  stdfs::path first_path;
  {
    const TempFolder first("fs-test-");
    const TempFolder second("fs-test-");
    first_path = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(first.path().parent_path(), stdfs::temp_directory_path());
    EXPECT_EQ(first.path().filename().string().rfind("fs-test-", 0), 0U);
    stdfs::create_directories(first.path() / "a/b");
    std::ofstream(first.path() / "a/b/file") << "x";
  }
  // Both TempFolders are gone here, and the first took its nested file and folders with it.
  EXPECT_FALSE(stdfs::exists(first_path));
}

TEST(TempFolders, AMissingTemporaryFolderThrows) {
  testing::TempRoot temp;
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  // temp_directory_path reads TMPDIR on POSIX, so a missing folder there makes the constructor
  // throw; the old value, or its absence, is put back after.
  setenv("TMPDIR", (temp.path() / "none").c_str(), 1);
  EXPECT_THROW(TempFolder("fs-test-"), std::system_error);
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace tolmira::fs
