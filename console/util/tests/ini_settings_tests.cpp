/*
 * Tests the INI helpers on C:\swrep.ini inside a DriveTest: missing values, writing and reading
 * back, refusing line breaks, and cutting long values on read.
 */
#include <gtest/gtest.h>

#include "console/util/files/IniSettings.h"
#include "util_test_support.h"

namespace quillane {
namespace {

using IniSettings = testing_support::DriveTest;

TEST_F(IniSettings, ReadsWritesAndDefaults) {
  std::wstring text = L"x";
  // A missing file makes the string read fail and clears the output from "x" to empty; the integer
  // read falls back to 0.
  EXPECT_FALSE(GetIniString(L"C:\\swrep.ini", L"Repository", L"Path", text));
  EXPECT_EQ(text, L"");
  EXPECT_EQ(GetIniInt(L"C:\\swrep.ini", L"Repository", L"Count"), 0);

  EXPECT_TRUE(WriteIniString(L"C:\\swrep.ini", L"Repository", L"Path", L"\\\\srv\\rep"));
  EXPECT_TRUE(WriteIniString(L"C:\\swrep.ini", L"Repository", L"Count", L"12"));
  EXPECT_TRUE(GetIniString(L"C:\\swrep.ini", L"Repository", L"Path", text));
  EXPECT_EQ(text, L"\\\\srv\\rep");
  EXPECT_EQ(GetIniInt(L"C:\\swrep.ini", L"Repository", L"Count"), 12);
  // A value that contains a line break is refused.
  EXPECT_FALSE(WriteIniString(L"C:\\swrep.ini", L"Repository", L"Bad", L"line\nbreak"));

  EXPECT_TRUE(WriteIniString(L"C:\\swrep.ini", L"Repository", L"Long", std::wstring(600, L'a')));
  EXPECT_TRUE(GetIniString(L"C:\\swrep.ini", L"Repository", L"Long", text));
  // A 600-character value is stored whole but read back cut to 519 characters.
  EXPECT_EQ(text.size(), 519u);
}

}  // namespace
}  // namespace quillane
