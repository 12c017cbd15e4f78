/*
 * Checks reading text and DWORD values from the registry under a TempRoot, including the length
 * limits and the cases where a failed read leaves the output as it was.
 */
#include "common/registry_access.h"

#include <gtest/gtest.h>

#include "testing/temp_root.h"

namespace registry = tolmira::registry;

namespace {

constexpr const wchar_t* kKey = L"SOFTWARE\\Tolmira";

TEST(ReadRegString, ReadsTextValuesOfAtMost259Characters) {
  tolmira::testing::TempRoot root;
  registry::Key key;
  ASSERT_EQ(key.create(registry::HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
  key.set_string(L"BaseDir", L"C:\\Tolmira");
  key.set_string(L"Empty", L"");
  key.set_string(L"Longest", std::wstring(259, L'x'));
  key.set_string(L"TooLong", std::wstring(260, L'x'));
  key.set_expand_string(L"Expand", L"%TEMP%\\x");
  key.set_dword(L"Number", 7);

  struct Case {
    const wchar_t* subkey;
    const wchar_t* value;
    std::size_t out_size;
    std::optional<std::wstring> read;  // nothing: false, out untouched
  };
  // Value names match in any case. A value of type expand string is read without expanding it. An
  // out_size below 260 is refused even for a short value, and a value of 260 characters is refused
  // even with a size of 1024.
  const Case cases[] = {
      {kKey, L"BaseDir", 260, L"C:\\Tolmira"},
      {kKey, L"basedir", 1024, L"C:\\Tolmira"},
      {kKey, L"BaseDir", 259, std::nullopt},
      {kKey, L"Empty", 260, L""},
      {kKey, L"Longest", 260, std::wstring(259, L'x')},
      {kKey, L"TooLong", 1024, std::nullopt},
      {kKey, L"Expand", 260, L"%TEMP%\\x"},
      {kKey, L"Number", 260, std::nullopt},
      {kKey, L"Missing", 260, std::nullopt},
      {L"SOFTWARE\\Missing", L"BaseDir", 260, std::nullopt},
  };
  // Each read starts from "untouched", so any failure that wrote to out would show up.
  for (const Case& c : cases) {
    std::wstring out = L"untouched";
    EXPECT_EQ(ReadRegString(registry::HKEY_LOCAL_MACHINE, c.subkey, c.value, out, c.out_size), c.read.has_value())
        << c.value;
    EXPECT_EQ(out, c.read.value_or(L"untouched")) << c.value;
  }
}

TEST(RegDword, WrittenValuesAreReadBackAndOtherTypesRefused) {
  tolmira::testing::TempRoot root;
  // The subkey New does not exist beforehand, so this write must create it for the read below to
  // find the value.
  EXPECT_TRUE(WriteRegDword(registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\New", L"UseMGT", 1));
  DWORD value = 99;
  EXPECT_TRUE(ReadRegDword(registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\New", L"usemgt", value));
  EXPECT_EQ(value, 1u);

  registry::write_string(registry::HKEY_LOCAL_MACHINE, kKey, L"Text", L"1");
  value = 99;
  // A text value is refused even when it reads as a number, and a missing value is refused too;
  // neither failure changes value.
  EXPECT_FALSE(ReadRegDword(registry::HKEY_LOCAL_MACHINE, kKey, L"Text", value));
  EXPECT_FALSE(ReadRegDword(registry::HKEY_LOCAL_MACHINE, kKey, L"Missing", value));
  EXPECT_EQ(value, 99u);
}

}  // namespace
