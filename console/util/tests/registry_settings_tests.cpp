/*
 * Tests of the registry settings helpers and the CWinEx wrappers over them, each test with its own
 * temporary root. They show that string writes store nothing until the key exists and that failed
 * reads leave the output alone. They also show that strings of 260 characters or more are not read
 * back, and how the help file path and the package timeout are read.
 */
#include <gtest/gtest.h>

#include "console/util/system/RegistrySettings.h"
#include "console/util/system/WinEx.h"
#include "testing/temp_root.h"

namespace quillane {
namespace {

using tolmira::registry::HKEY_LOCAL_MACHINE;

// Each test holds its own TempRoot for its whole run.
class RegistrySettings : public ::testing::Test {
 protected:
  tolmira::testing::TempRoot root_;
};

TEST_F(RegistrySettings, StringWriterNeedsTheKeyAndReaderKeepsOutputOnFailure) {
  CWinEx win(nullptr, L"Quillane");
  std::wstring value = L"unchanged";
  EXPECT_FALSE(win.GetRegString(kBaseDir, value));
  win.SetRegString(kBaseDir, L"C:\\Tolmira");  // no key yet: nothing is stored
  // The output keeps its preset value through both failed reads.
  EXPECT_FALSE(win.GetRegString(kBaseDir, value));
  EXPECT_EQ(value, L"unchanged");

  ASSERT_TRUE(RegSetDword(HKEY_LOCAL_MACHINE, kWarningsKey, kWarnWOLDelay, 0));  // creates the keys
  win.SetRegString(kBaseDir, L"C:\\Tolmira");
  EXPECT_TRUE(win.GetRegString(kBaseDir, value));
  EXPECT_EQ(value, L"C:\\Tolmira");
  // RegSetString still fails under the install key, so this write does not create that key.
  EXPECT_FALSE(RegSetString(HKEY_LOCAL_MACHINE, kInstallKey, kSQLServerName, L"db"));

  DWORD shown = 7;
  EXPECT_TRUE(RegQueryDword(HKEY_LOCAL_MACHINE, kWarningsKey, kWarnWOLDelay, shown));
  EXPECT_EQ(shown, 0u);
  // A missing value gives false and leaves the output at its last value, 0.
  EXPECT_FALSE(RegQueryDword(HKEY_LOCAL_MACHINE, kWarningsKey, kWarnSimultaneousUpdates, shown));
  EXPECT_EQ(shown, 0u);
}

TEST_F(RegistrySettings, StringsLongerThan259CharactersAreNotRead) {
  ASSERT_TRUE(RegSetDword(HKEY_LOCAL_MACHINE, kProductKey, kSWPkgTimeout, 10));
  std::wstring value;
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kProductKey, kVNCPath, std::wstring(259, L'v')));
  EXPECT_TRUE(RegQueryString(HKEY_LOCAL_MACHINE, kProductKey, kVNCPath, value));
  EXPECT_EQ(value.size(), 259u);
  // 259 characters is the longest string read back; one more and the read fails.
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kProductKey, kVNCPath, std::wstring(260, L'v')));
  EXPECT_FALSE(RegQueryString(HKEY_LOCAL_MACHINE, kProductKey, kVNCPath, value));
}

TEST_F(RegistrySettings, HelpFilePathAndPackageTimeout) {
  CWinEx win(nullptr, L"Quillane");
  EXPECT_EQ(win.GetHelpFilePath(), L"");
  ASSERT_TRUE(RegSetDword(HKEY_LOCAL_MACHINE, kProductKey, kSWPkgTimeout, 10));
  win.SetRegString(kHelpFilePath, L"C:\\Tolmira\\quillane.chm");
  EXPECT_EQ(win.GetHelpFilePath(), L"C:\\Tolmira\\quillane.chm");

  DWORD timeout = 0;
  EXPECT_TRUE(win.GetRegDword(kSWPkgTimeout, timeout));
  // With the first flag set, a stored 10 is raised to 30 while 31 passes through unchanged. With
  // the flag clear, 0 gives 60.
  EXPECT_EQ(EffectiveSWPkgTimeout(true, timeout), 30u);
  EXPECT_EQ(EffectiveSWPkgTimeout(true, 31), 31u);
  EXPECT_EQ(EffectiveSWPkgTimeout(false, 0), 60u);
}

}  // namespace
}  // namespace quillane
