/*
 * Tests that a terminal key path splits into its root and subkey, with full or short root names in
 * any case, and that a key exported by ExportTerminalKey comes out as REGEDIT4 text;
 * ReadTerminalValue reads single values back by path. WriteTerminalIdentity fills in the vendor's
 * value and the computer name, and each test works in its own TempRoot.
 */
#include "terminal/agent/terminal/terminal_registry.h"

#include <gtest/gtest.h>

#include "testing/temp_root.h"

namespace {

namespace reg = tolmira::registry;

TEST(TerminalRegistry, KeyPathsNameTheirRoot) {
  const auto full = SplitTerminalKeyPath(L"HKEY_LOCAL_MACHINE\\Software\\Tolmira");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->root, reg::HKEY_LOCAL_MACHINE);
  EXPECT_EQ(full->subkey, L"Software\\Tolmira");
  // Short root names are accepted and matched without regard to case.
  EXPECT_EQ(SplitTerminalKeyPath(L"hkcu")->root, reg::HKEY_CURRENT_USER);
  // A bare root names the root key itself, with an empty subkey.
  EXPECT_EQ(SplitTerminalKeyPath(L"HKCU")->subkey, L"");
  // Only the roots this code knows are accepted; HKEY_USERS is not one of them.
  EXPECT_FALSE(SplitTerminalKeyPath(L"HKEY_USERS\\x"));
  EXPECT_FALSE(SplitTerminalKeyPath(L""));
}

TEST(TerminalRegistry, ExportIsRegedit4Text) {
  tolmira::testing::TempRoot root;
  // The identity writes VendorID as the string "17" under Software\Tolmira, which the export then
  // shows first.
  ASSERT_EQ(WriteTerminalIdentity(17, "TERM8"), ERROR_SUCCESS);
  reg::Key key;
  ASSERT_EQ(key.create(reg::HKEY_LOCAL_MACHINE, L"Software\\Tolmira\\Sub"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_string(L"Path", L"C:\\a \"b\""), ERROR_SUCCESS);
  ASSERT_EQ(key.set_dword(L"Count", 26), ERROR_SUCCESS);
  ASSERT_EQ(key.set_string(L"", L"default"), ERROR_SUCCESS);

  std::string text;
  ASSERT_EQ(ExportTerminalKey(L"HKEY_LOCAL_MACHINE\\Software\\Tolmira", text), ERROR_SUCCESS);
  // The parent comes before its subkey, each key is followed by a blank line, and the values come
  // in the order they were set, with the default one as @.
  EXPECT_EQ(text,
            "REGEDIT4\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Tolmira]\r\n"
            "\"VendorID\"=\"17\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Tolmira\\Sub]\r\n"
            "\"Path\"=\"C:\\\\a \\\"b\\\"\"\r\n"
            "\"Count\"=dword:0000001a\r\n"
            "@=\"default\"\r\n\r\n");
  EXPECT_EQ(ExportTerminalKey(L"HKEY_LOCAL_MACHINE\\Software\\Missing", text), ERROR_FILE_NOT_FOUND);

  const TerminalRegistryValue vendor = ReadTerminalValue(L"HKLM\\Software\\Tolmira", L"VendorID");
  EXPECT_EQ(vendor.error, ERROR_SUCCESS);
  EXPECT_EQ(vendor.type, reg::REG_SZ);
  EXPECT_EQ(vendor.texts, std::vector<std::string>{"17"});
  const TerminalRegistryValue count = ReadTerminalValue(L"HKLM\\Software\\Tolmira\\Sub", L"Count");
  EXPECT_EQ(count.type, reg::REG_DWORD);
  EXPECT_EQ(count.number, 26u);
  // A value name of "@" reads the key's default value.
  EXPECT_EQ(ReadTerminalValue(L"HKLM\\Software\\Tolmira\\Sub", L"@").texts, std::vector<std::string>{"default"});
  EXPECT_EQ(ReadTerminalValue(L"HKLM\\Software\\Tolmira", L"None").error, ERROR_FILE_NOT_FOUND);
}

// The name is where a terminal of the Windows family keeps it, in both keys;
// a later start under another name replaces it.
TEST(TerminalRegistry, TheTerminalsNameIsItsComputerName) {
  tolmira::testing::TempRoot root;
  // The second name is written over the first, and both computer name keys must show it.
  for (const char* name : {"TERM8", "LOBBY-2"}) {
    ASSERT_EQ(WriteTerminalIdentity(17, name), ERROR_SUCCESS);
    for (const wchar_t* key : {L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                               L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName"}) {
      EXPECT_EQ(ReadTerminalValue(key, L"ComputerName").texts, std::vector<std::string>{name});
    }
  }
}

}  // namespace
