/*
 * Checks the change stamp of a hive. Reads, a rewrite of an equal value and writes to another hive
 * leave it equal. Each changing write, the creation of a volatile key and the deletion of a tree
 * move it. Replacing the hive file without the registry API moves it too, and later reads then see
 * the new file. The tests compare whole stamps with == and !=, not only their generation.
 */
#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

namespace tolmira::registry::test {
namespace {

using ChangeStampTest = RegistryTest;

constexpr const wchar_t* kSubkey = L"SOFTWARE\\Tolmira\\Stamped";

TEST_F(ChangeStampTest, StaysEqualWhileNothingChanges) {
  // Two calls before any hive file exists must still agree.
  EXPECT_EQ(change_stamp(HKEY_LOCAL_MACHINE), change_stamp(HKEY_LOCAL_MACHINE)) << "no hive yet";
  ASSERT_EQ(write_dword(HKEY_LOCAL_MACHINE, kSubkey, L"n", 1), ERROR_SUCCESS);
  const ChangeStamp written = change_stamp(HKEY_LOCAL_MACHINE);

  DWORD value = 0;
  ASSERT_EQ(read_dword(HKEY_LOCAL_MACHINE, kSubkey, L"n", value), ERROR_SUCCESS);
  EXPECT_EQ(change_stamp(HKEY_LOCAL_MACHINE), written) << "a read";
  ASSERT_EQ(write_dword(HKEY_LOCAL_MACHINE, kSubkey, L"n", 1), ERROR_SUCCESS);
  EXPECT_EQ(change_stamp(HKEY_LOCAL_MACHINE), written) << "a write of the same value";
  ASSERT_EQ(write_dword(HKEY_CURRENT_USER, kSubkey, L"n", 2), ERROR_SUCCESS);
  EXPECT_EQ(change_stamp(HKEY_LOCAL_MACHINE), written) << "a write to another hive";
}

TEST_F(ChangeStampTest, ChangesWithEveryChangingWrite) {
  ChangeStamp last = change_stamp(HKEY_LOCAL_MACHINE);
  // Many writes in a row of values of one size: each changes the stamp, even
  // where the file's time and size alone could not tell the writes apart.
  for (DWORD n = 1; n <= 20; ++n) {
    ASSERT_EQ(write_dword(HKEY_LOCAL_MACHINE, kSubkey, L"n", n), ERROR_SUCCESS);
    const ChangeStamp now = change_stamp(HKEY_LOCAL_MACHINE);
    EXPECT_NE(now, last) << "write " << n;
    last = now;
  }
  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Gone", REG_OPTION_VOLATILE), ERROR_SUCCESS);
  // Creating a volatile key also moves the machine hive's stamp.
  EXPECT_NE(change_stamp(HKEY_LOCAL_MACHINE), last) << "a volatile key";
  last = change_stamp(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(Key(HKEY_LOCAL_MACHINE).delete_tree(L"SOFTWARE\\Tolmira\\Gone"), ERROR_SUCCESS);
  EXPECT_NE(change_stamp(HKEY_LOCAL_MACHINE), last) << "a deleted key";
}

TEST_F(ChangeStampTest, ChangesWhenTheHiveFileIsReplacedByOtherMeans) {
  ASSERT_EQ(write_string(HKEY_LOCAL_MACHINE, kSubkey, L"text", L"before"), ERROR_SUCCESS);
  const ChangeStamp before = change_stamp(HKEY_LOCAL_MACHINE);
  std::string text = read_file(machine_hive());
  // Swaps the six characters of "before" for longer text, so the file differs in both size and
  // content. No registry call is made before the stamp is read again.
  text.replace(text.find("before"), 6, "after the edit");
  write_file(machine_hive(), text);

  EXPECT_NE(change_stamp(HKEY_LOCAL_MACHINE), before);
  std::wstring value;
  ASSERT_EQ(read_string(HKEY_LOCAL_MACHINE, kSubkey, L"text", value), ERROR_SUCCESS);
  EXPECT_EQ(value, L"after the edit");
}

}  // namespace
}  // namespace tolmira::registry::test
