/*
 * Tests Key handles and key names. Names match without regard to case but keep the spelling they
 * were created with. Subkeys enumerate sorted without regard to case, and the tests cover
 * enumeration buffers, query_info counts and the two kinds of delete. Also covered: the classes
 * root as SOFTWARE\Classes of the machine, volatile keys and their run folder, access rights,
 * moves, path checks and the separate user hive. enumerated builds name lists by calling enum_key
 * or enum_value with indexes 0, 1, 2 and so on.
 */
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

namespace tolmira::registry::test {
namespace {

using KeyTest = RegistryTest;

// Every name that `enumerate` (index, name) gives until ERROR_NO_MORE_ITEMS.
template <typename Enumerate>
std::vector<std::wstring> enumerated(Enumerate enumerate) {
  std::vector<std::wstring> names;
  std::wstring name;
  DWORD index = 0;
  LONG rc;
  while ((rc = enumerate(index++, name)) == ERROR_SUCCESS) names.push_back(name);
  EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
  return names;
}

std::vector<std::wstring> subkey_names(const Key& key) {
  return enumerated([&](DWORD index, std::wstring& name) { return key.enum_key(index, name); });
}

std::vector<std::wstring> value_names(const Key& key) {
  return enumerated([&](DWORD index, std::wstring& name) { return key.enum_value(index, name); });
}

TEST_F(KeyTest, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith) {
  Key key;
  DWORD disposition = 0;
  // disposition tells a newly created key (REG_CREATED_NEW_KEY) from an existing one that was
  // opened (REG_OPENED_EXISTING_KEY).
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\DHCP proxy", REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(key.set_dword(L"Timeout", 2), ERROR_SUCCESS);
  // "TIMEOUT" names the value "Timeout", so its data becomes 3 while the name keeps its first
  // spelling.
  ASSERT_EQ(key.set_dword(L"TIMEOUT", 3), ERROR_SUCCESS);  // the same value
  ASSERT_EQ(key.set_string(L"Zeta", L"z"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_string(L"alpha", L"a"), ERROR_SUCCESS);

  Key again;
  // Different case and a trailing backslash still name the key created above.
  ASSERT_EQ(again.create(HKEY_LOCAL_MACHINE, L"software\\TOLMIRA\\dhcp PROXY\\", REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  DWORD timeout = 0;
  EXPECT_EQ(again.query_dword(L"timeout", timeout), ERROR_SUCCESS);
  EXPECT_EQ(timeout, 3u);
  // The value count stays at three because "TIMEOUT" replaced "Timeout" instead of adding a value.
  EXPECT_EQ(value_names(again), (std::vector<std::wstring>{L"Timeout", L"Zeta", L"alpha"}));

  Key parent;
  ASSERT_EQ(parent.open(HKEY_LOCAL_MACHINE, L"Software\\tolmira"), ERROR_SUCCESS);
  for (const wchar_t* name : {L"warnings", L"Install", L"client Communications"}) {
    Key child;
    // open without an access argument gives a handle for reading only, and creating a child under
    // such a handle is refused.
    ASSERT_EQ(child.create(parent, name), ERROR_ACCESS_DENIED) << "parent opened for reading";
    ASSERT_EQ(child.create(HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\Tolmira\\") + name), ERROR_SUCCESS);
  }
  // Created in the order DHCP proxy, warnings, Install, client Communications, the subkeys
  // enumerate sorted without regard to case.
  EXPECT_EQ(subkey_names(parent), (std::vector<std::wstring>{L"client Communications", L"DHCP proxy",
                                                             L"Install", L"warnings"}));
}

TEST_F(KeyTest, EnumerationEndsAndReportsShortNameBuffers) {
  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Enum"), ERROR_SUCCESS);
  Key child;
  ASSERT_EQ(child.create(key, L"Twelve chars"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_dword(L"only", 1), ERROR_SUCCESS);

  std::wstring name;
  // "Twelve chars" has 12 characters. The length counts the terminating null, so 12 gives
  // ERROR_MORE_DATA and 13 fits.
  EXPECT_EQ(key.enum_key(0, name, 12), ERROR_MORE_DATA);
  EXPECT_EQ(key.enum_key(0, name, 13), ERROR_SUCCESS);
  EXPECT_EQ(name, L"Twelve chars");
  EXPECT_EQ(key.enum_key(1, name), ERROR_NO_MORE_ITEMS);
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_EQ(key.enum_value(0, name, &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(name, L"only");
  EXPECT_EQ(type, REG_DWORD);
  // REG_DWORD data is 4 bytes.
  EXPECT_EQ(data.size(), 4u);
  EXPECT_EQ(key.enum_value(1, name), ERROR_NO_MORE_ITEMS);

  Key empty;
  // The subkey already exists, so create opens it. It has neither subkeys nor values.
  ASSERT_EQ(empty.create(key, L"Twelve chars"), ERROR_SUCCESS);
  EXPECT_EQ(empty.enum_key(0, name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(empty.enum_value(0, name), ERROR_NO_MORE_ITEMS);
}

TEST_F(KeyTest, QueryInfoCountsSubkeysAndValues) {
  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Info"), ERROR_SUCCESS);
  for (const wchar_t* name : {L"a", L"abcde"}) {
    Key child;
    ASSERT_EQ(child.create(key, name), ERROR_SUCCESS);
  }
  ASSERT_EQ(key.set_string(L"long name", L"0123456789"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_dword(L"d", 1), ERROR_SUCCESS);
  KeyInfo info;
  ASSERT_EQ(key.query_info(info), ERROR_SUCCESS);
  EXPECT_EQ(info.subkeys, 2u);
  // The maxima are 5 for "abcde" and 9 for "long name". The data maximum is 11 wide characters,
  // the ten of "0123456789" plus its terminator, which is larger than the dword's 4 bytes.
  EXPECT_EQ(info.max_subkey_name_chars, 5u);
  EXPECT_EQ(info.values, 2u);
  EXPECT_EQ(info.max_value_name_chars, 9u);
  EXPECT_EQ(info.max_value_data_bytes, 11 * sizeof(wchar_t));
}

TEST_F(KeyTest, DeletingAKeyWithSubkeysIsRefusedButATreeGoesWhole) {
  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tree\\Branch\\Leaf"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_dword(L"v", 1), ERROR_SUCCESS);
  Key software(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(software.open(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_READ), ERROR_SUCCESS);

  // delete_subkey refuses any key that still has subkeys, whatever the path depth. Only the leaf
  // can go, found here without regard to case.
  EXPECT_EQ(software.delete_subkey(L"Tree"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(software.delete_subkey(L"Tree\\Branch"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(software.delete_subkey(L"tree\\branch\\LEAF"), ERROR_SUCCESS);
  EXPECT_EQ(software.delete_subkey(L"Tree\\Branch\\Leaf"), ERROR_FILE_NOT_FOUND);
  DWORD v = 0;
  // key still refers to the deleted Leaf. Its calls report ERROR_KEY_DELETED instead of acting on
  // a new key.
  EXPECT_EQ(key.query_dword(L"v", v), ERROR_KEY_DELETED);
  EXPECT_EQ(key.set_dword(L"v", 2), ERROR_KEY_DELETED);

  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tree\\Branch\\Leaf2\\Deeper"), ERROR_SUCCESS);
  // delete_tree removes TREE and everything below it, down to Deeper, with the name matched
  // without regard to case.
  EXPECT_EQ(software.delete_tree(L"TREE"), ERROR_SUCCESS);
  Key gone;
  EXPECT_EQ(gone.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tree"), ERROR_FILE_NOT_FOUND);
  // A failed open leaves the handle closed.
  EXPECT_FALSE(gone.is_open());
  EXPECT_EQ(software.delete_tree(L"Tree"), ERROR_FILE_NOT_FOUND);
  // An empty subkey is refused, so delete_tree cannot remove the handle's own key.
  EXPECT_EQ(software.delete_tree(L""), ERROR_INVALID_PARAMETER);
}

TEST_F(KeyTest, ClassesRootIsTheClassesKeyOfTheMachine) {
  // A path under HKEY_CLASSES_ROOT resolves to SOFTWARE\Classes of the machine hive, and the
  // reverse holds whatever the case of "Software\classes".
  EXPECT_EQ(write_string(HKEY_CLASSES_ROOT, L"CLSID\\{1234}\\InprocServer32", L"", L"/lib/x.so"),
            ERROR_SUCCESS);
  std::wstring server;
  EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\CLSID\\{1234}\\InprocServer32", L"",
                        server),
            ERROR_SUCCESS);
  EXPECT_EQ(server, L"/lib/x.so");

  EXPECT_EQ(write_dword(HKEY_LOCAL_MACHINE, L"Software\\classes\\Other", L"n", 5), ERROR_SUCCESS);
  DWORD n = 0;
  EXPECT_EQ(read_dword(HKEY_CLASSES_ROOT, L"OTHER", L"n", n), ERROR_SUCCESS);
  EXPECT_EQ(n, 5u);
  // The classes root enumerates the subkeys of SOFTWARE\Classes, sorted.
  EXPECT_EQ(subkey_names(Key(HKEY_CLASSES_ROOT)), (std::vector<std::wstring>{L"CLSID", L"Other"}));

  EXPECT_EQ(Key(HKEY_CLASSES_ROOT).delete_tree(L"CLSID"), ERROR_SUCCESS);
  Key gone;
  EXPECT_EQ(gone.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\CLSID"), ERROR_FILE_NOT_FOUND);
}

TEST_F(KeyTest, AnEmptyClassesRootReadsAsEmpty) {
  std::wstring name;
  EXPECT_EQ(Key(HKEY_CLASSES_ROOT).enum_key(0, name), ERROR_NO_MORE_ITEMS);
  Key key;
  EXPECT_EQ(key.open(HKEY_CLASSES_ROOT, L"CLSID"), ERROR_FILE_NOT_FOUND);
  // There is no hive yet, and reading or opening missing keys must not create the file.
  EXPECT_FALSE(std::filesystem::exists(machine_hive())) << "reads write nothing";
}

TEST_F(KeyTest, VolatileKeysLiveUnderRunAndVanishWhenItIsCleared) {
  Key keep;
  ASSERT_EQ(keep.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira"), ERROR_SUCCESS);
  ASSERT_EQ(keep.set_dword(L"kept", 1), ERROR_SUCCESS);
  Key session;
  ASSERT_EQ(session.create(keep, L"Session\\State", REG_OPTION_VOLATILE), ERROR_SUCCESS);
  ASSERT_EQ(session.set_string(L"ip in effect", L"10.0.0.1"), ERROR_SUCCESS);

  Key child;
  // A non-volatile child under a volatile key is refused.
  EXPECT_EQ(child.create(session, L"Persistent"), ERROR_CHILD_MUST_BE_VOLATILE);
  EXPECT_EQ(child.create(session, L"AlsoVolatile", REG_OPTION_VOLATILE), ERROR_SUCCESS);
  // "session" matches the existing volatile Session, which is opened as it is despite the
  // non-volatile option.
  EXPECT_EQ(child.create(keep, L"session", REG_OPTION_NON_VOLATILE), ERROR_SUCCESS)
      << "an existing volatile key is opened";

  EXPECT_EQ(read_file(machine_hive()).find("Session"), std::string::npos);
  EXPECT_NE(read_file(volatile_machine_hive()).find("[SOFTWARE\\Tolmira\\Session\\State]"), std::string::npos);
  std::wstring ip;
  EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Session\\State", L"ip in effect", ip),
            ERROR_SUCCESS);
  EXPECT_EQ(ip, L"10.0.0.1");
  EXPECT_EQ(subkey_names(keep), std::vector<std::wstring>{L"Session"});

  // Removing the run folder removes the volatile file. The volatile keys then vanish while the
  // lasting key keeps its value.
  std::filesystem::remove_all(root_.path() / "run");
  ip.clear();
  EXPECT_EQ(read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Session\\State", L"ip in effect", ip),
            ERROR_FILE_NOT_FOUND);
  // The open session handle now reports its key as deleted.
  EXPECT_EQ(session.set_dword(L"x", 1), ERROR_KEY_DELETED);
  EXPECT_TRUE(subkey_names(keep).empty());
  DWORD kept = 0;
  EXPECT_EQ(keep.query_dword(L"kept", kept), ERROR_SUCCESS);
}

TEST_F(KeyTest, HandlesCheckTheirAccessAndState) {
  Key closed;
  std::wstring s;
  // A default-constructed Key is closed, and every call on it returns ERROR_INVALID_HANDLE.
  EXPECT_EQ(closed.query_string(L"x", s), ERROR_INVALID_HANDLE);
  EXPECT_EQ(closed.set_dword(L"x", 1), ERROR_INVALID_HANDLE);

  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Access"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_dword(L"x", 1), ERROR_SUCCESS);
  Key reader;
  ASSERT_EQ(reader.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Access", KEY_READ), ERROR_SUCCESS);
  // KEY_READ refuses set and delete, and KEY_WRITE refuses a query. A delete needs write access
  // only and matches "X" to "x"; a second delete finds nothing.
  EXPECT_EQ(reader.set_dword(L"x", 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(reader.delete_value(L"x"), ERROR_ACCESS_DENIED);
  Key writer;
  ASSERT_EQ(writer.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Access", KEY_WRITE), ERROR_SUCCESS);
  DWORD x = 0;
  EXPECT_EQ(writer.query_dword(L"x", x), ERROR_ACCESS_DENIED);
  EXPECT_EQ(writer.delete_value(L"X"), ERROR_SUCCESS);
  EXPECT_EQ(writer.delete_value(L"X"), ERROR_FILE_NOT_FOUND);

  Key same;
  ASSERT_EQ(same.open(key, L""), ERROR_SUCCESS) << "an empty subkey opens the key again";
  // same is both the parent and the handle being opened. "..." is no subkey, and the failed open
  // leaves same closed.
  ASSERT_EQ(same.open(same, L"..."), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(same.is_open());
  ASSERT_EQ(same.open(key, L""), ERROR_SUCCESS);
  // A moved-from Key, whether moved by construction or by assignment, is closed. The target holds
  // the open key.
  Key moved(std::move(same));
  EXPECT_FALSE(same.is_open()) << "a moved-from key is closed";
  EXPECT_EQ(same.set_dword(L"x", 1), ERROR_INVALID_HANDLE);
  Key assigned;
  assigned = std::move(moved);
  EXPECT_FALSE(moved.is_open());
  KeyInfo info;
  EXPECT_EQ(assigned.query_info(info), ERROR_SUCCESS);
  key.close();
  EXPECT_EQ(key.set_dword(L"x", 1), ERROR_INVALID_HANDLE);
}

TEST_F(KeyTest, RefusesMalformedPathsAndOptions) {
  // Each bad path fails the same way for both create and open. A leading backslash or an empty
  // component gives ERROR_BAD_PATHNAME. A name that is too long, a line break or an embedded null
  // gives ERROR_INVALID_PARAMETER.
  const struct {
    std::wstring subkey;
    LONG rc;
  } cases[] = {
      {L"\\Leading", ERROR_BAD_PATHNAME},
      {L"A\\\\B", ERROR_BAD_PATHNAME},
      {std::wstring(kMaxKeyNameChars + 1, L'k'), ERROR_INVALID_PARAMETER},
      {L"Line\nBreak", ERROR_INVALID_PARAMETER},
      {std::wstring(L"Nul\0Inside", 10), ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    Key key;
    EXPECT_EQ(key.create(HKEY_LOCAL_MACHINE, c.subkey), c.rc);
    EXPECT_EQ(key.open(HKEY_LOCAL_MACHINE, c.subkey), c.rc);
  }
  Key key;
  // A name of exactly kMaxKeyNameChars characters is accepted, so the limit includes that length.
  EXPECT_EQ(key.create(HKEY_LOCAL_MACHINE, std::wstring(kMaxKeyNameChars, L'k')), ERROR_SUCCESS);
  // Brackets are allowed inside key names. Case matching also covers é and É, not only ASCII.
  EXPECT_EQ(key.create(HKEY_LOCAL_MACHINE, L"Odd ]name[ \u00e9"), ERROR_SUCCESS);
  EXPECT_EQ(key.open(HKEY_LOCAL_MACHINE, L"ODD ]NAME[ \u00c9"), ERROR_SUCCESS);
  // An option value outside the accepted ones is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(key.create(HKEY_LOCAL_MACHINE, L"X", 0x4), ERROR_INVALID_PARAMETER);
}

TEST_F(KeyTest, CurrentUserIsAHiveOfItsOwn) {
  EXPECT_EQ(write_dword(HKEY_CURRENT_USER, L"Software\\Tolmira", L"u", 1), ERROR_SUCCESS);
  DWORD u = 0;
  // The same path under the machine root is not found, so the user hive holds keys of its own.
  EXPECT_EQ(read_dword(HKEY_LOCAL_MACHINE, L"Software\\Tolmira", L"u", u), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(read_dword(HKEY_CURRENT_USER, L"software\\tolmira", L"U", u), ERROR_SUCCESS);
  EXPECT_EQ(u, 1u);
}

}  // namespace
}  // namespace tolmira::registry::test
