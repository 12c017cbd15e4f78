// The two path helpers that take no terminal.
#include <gtest/gtest.h>

#include <cstring>

#include "testing/snmp/cobbrel_fixture.h"
#include "mgmt/termcfg/Nostel.h"

namespace {

// Both outputs start as "kept" in every case, so an expected "kept" shows that getfilename left
// that output unwritten. Every listed path, the empty one included, is expected to return 1.
TEST(PathHelpers, GetFileNameSplitsLikeSplitPath) {
  const struct {
    const char* path;
    const char* name;  // "kept": left untouched
    const char* dir;
    int result;
  } cases[] = {
      {"C:\\Repository\\addons\\list.ini", "list.ini", "C:\\Repository\\addons\\", 1},
      {"\\\\server\\share\\f.txt", "f.txt", "\\\\server\\share\\", 1},
      {"list.ini", "list.ini", "kept", 1},
      {"C:list.ini", "list.ini", "C:", 1},
      {"addons/list", "list", "addons/", 1},
      {"C:\\Repository\\", "kept", "C:\\Repository\\", 1},
      {"", "kept", "kept", 1},
  };
  for (const auto& c : cases) {
    char name[kNostelPathOutputSize] = "kept";
    char dir[kNostelPathOutputSize] = "kept";
    EXPECT_EQ(getfilename(c.path, name, dir), c.result) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
  }
  // The outputs start empty here instead of "kept". The same separator-ended path that returned 1
  // in the table must now return 0, so the result depends on what the name output held before the
  // call as well as on the path.
  char name[kNostelPathOutputSize] = "";
  char dir[kNostelPathOutputSize] = "";
  EXPECT_EQ(getfilename("C:\\Repository\\", name, dir), 0) << "no name part, and the name output was empty";
  EXPECT_EQ(getfilename(nullptr, name, dir), 0);
}

using PathStatusTest = cobbrel_testing::CobbrelTest;

// PathStatus is expected to give 1 for an existing file, for a folder, or for a wildcard that
// matches at least one file, with names matched regardless of case. It gives 0 for no match, a
// missing folder, an empty path or a null pointer.
TEST_F(PathStatusTest, FindsFilesFoldersAndPatterns) {
  WriteRepositoryFile("MGT.INI", "[OID]\r\n");
  EXPECT_EQ(PathStatus("C:\\Repository\\MGT.INI"), 1);
  EXPECT_EQ(PathStatus("C:\\Repository\\mgt.ini"), 1) << "names are matched without regard to case";
  EXPECT_EQ(PathStatus("C:\\Repository\\*.INI"), 1);
  EXPECT_EQ(PathStatus("C:\\Repository"), 1);
  EXPECT_EQ(PathStatus("C:\\Repository\\*.txt"), 0);
  EXPECT_EQ(PathStatus("C:\\Missing\\MGT.INI"), 0);
  EXPECT_EQ(PathStatus(""), 0);
  EXPECT_EQ(PathStatus(nullptr), 0);
}

}  // namespace
