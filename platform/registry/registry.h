#pragma once
// The registry: a tree of keys holding named, typed values, kept in hive
// files under $TOLMIRA_ROOT/registry and shared by every process of the
// system. Calls return Win32 error codes (platform/base/win_types.h) and
// follow the Win32 registry semantics that callers test:
//   - key and value names compare without regard to case and keep the case
//     they were created with; the default value has the empty name;
//   - a subkey path is a list of names separated by backslashes;
//   - ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA when a
//     caller's buffer is too small, ERROR_NO_MORE_ITEMS at the end of an
//     enumeration, ERROR_ACCESS_DENIED when a key with subkeys is deleted or
//     a handle lacks the access right, ERROR_KEY_DELETED for a handle whose
//     key was deleted, ERROR_BADDB for a damaged hive file (which is never
//     overwritten: reads and writes of that hive fail until it is repaired).
//
// String data in the byte-level calls (query_value, set_value, enum_value)
// is in-process text: wchar_t characters, each string with its terminating
// null; sizes are in bytes, as sizeof of a wchar_t buffer gives them.
//
// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes (the same data).
// Volatile keys (REG_OPTION_VOLATILE) are kept under $TOLMIRA_ROOT/run and
// vanish when that folder is cleared. Every call is thread-safe; a write is
// a read-modify-write of the hive file under a file lock, so that concurrent
// writers in several processes lose nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace tolmira::registry {

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Options of create().
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;

// Dispositions reported by create().
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Access rights of a key handle.
using REGSAM = DWORD;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// No limit on a caller's buffer (typed reads and enumeration).
inline constexpr DWORD kUnlimited = 0xFFFFFFFF;

// Limits on names, in characters.
inline constexpr std::size_t kMaxKeyNameChars = 255;
inline constexpr std::size_t kMaxValueNameChars = 16383;

// The predefined root keys.
enum class Root { local_machine, classes_root, current_user };
inline constexpr Root HKEY_LOCAL_MACHINE = Root::local_machine;
inline constexpr Root HKEY_CLASSES_ROOT = Root::classes_root;
inline constexpr Root HKEY_CURRENT_USER = Root::current_user;

// What query_info() reports about a key.
struct KeyInfo {
  DWORD subkeys = 0;
  DWORD max_subkey_name_chars = 0;  // longest subkey name, without terminator
  DWORD values = 0;
  DWORD max_value_name_chars = 0;   // longest value name, without terminator
  DWORD max_value_data_bytes = 0;   // largest value data
};

// An open key. A default-constructed Key is closed (calls give
// ERROR_INVALID_HANDLE); one made from a Root is that predefined key, always
// open with full access. The handle closes itself when destroyed.
class Key {
 public:
  Key() = default;
  Key(Root root);  // NOLINT(google-explicit-constructor): a root is a key
  ~Key() = default;
  // A moved-from key is closed.
  Key(Key&& other) noexcept;
  Key& operator=(Key&& other) noexcept;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // Opens an existing key below `parent` (RegOpenKeyEx). An empty subkey
  // opens `parent` itself again. This handle is closed first.
  LONG open(const Key& parent, std::wstring_view subkey, REGSAM access = KEY_READ);

  // Opens the key below `parent`, creating it and any missing keys on its
  // path (RegCreateKeyEx). Keys created by a volatile create are volatile;
  // a non-volatile key below a volatile one is refused with
  // ERROR_CHILD_MUST_BE_VOLATILE. `disposition`, when given, receives
  // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
  LONG create(const Key& parent, std::wstring_view subkey,
              DWORD options = REG_OPTION_NON_VOLATILE, REGSAM access = KEY_ALL_ACCESS,
              DWORD* disposition = nullptr);

  void close();
  bool is_open() const;

  // RegQueryValueEx: `type` and `size` may be null. With `data` null the
  // size is reported; when *size is smaller than the data, ERROR_MORE_DATA
  // and *size receives the size needed.
  LONG query_value(std::wstring_view name, DWORD* type, BYTE* data, DWORD* size) const;
  // The value's type and all of its data.
  LONG query_value(std::wstring_view name, DWORD& type, std::vector<BYTE>& data) const;

  // RegSetValueEx: stores the bytes exactly as given.
  LONG set_value(std::wstring_view name, DWORD type, const BYTE* data, DWORD size);

  // Typed reads; `out` is changed only on success. A value of another type
  // gives ERROR_UNSUPPORTED_TYPE, a REG_DWORD not four bytes long
  // ERROR_INVALID_DATA.
  // query_string takes REG_SZ and REG_EXPAND_SZ (unexpanded); `max_chars` is
  // the caller's buffer in characters counting the terminator: a longer
  // value gives ERROR_MORE_DATA. query_expanded_string expands a
  // REG_EXPAND_SZ value with expand_environment_strings.
  LONG query_string(std::wstring_view name, std::wstring& out, DWORD max_chars = kUnlimited) const;
  LONG query_expanded_string(std::wstring_view name, std::wstring& out) const;
  LONG query_dword(std::wstring_view name, DWORD& out) const;
  LONG query_binary(std::wstring_view name, std::vector<BYTE>& out) const;
  LONG query_multi_string(std::wstring_view name, std::vector<std::wstring>& out) const;

  // Typed writes. A multi-string item may not be empty (the stored form
  // could not tell it from the end of the list): ERROR_INVALID_PARAMETER.
  LONG set_string(std::wstring_view name, std::wstring_view value);
  LONG set_expand_string(std::wstring_view name, std::wstring_view value);
  LONG set_dword(std::wstring_view name, DWORD value);
  LONG set_binary(std::wstring_view name, std::span<const BYTE> value);
  LONG set_multi_string(std::wstring_view name, std::span<const std::wstring> value);

  LONG delete_value(std::wstring_view name);

  // Enumeration by index: subkeys in name order (case ignored), values in
  // the order they were first set; ERROR_NO_MORE_ITEMS past the end. A name
  // longer than `max_name_chars` - 1 gives ERROR_MORE_DATA.
  LONG enum_key(DWORD index, std::wstring& name, DWORD max_name_chars = kUnlimited) const;
  LONG enum_value(DWORD index, std::wstring& name, DWORD* type = nullptr,
                  std::vector<BYTE>* data = nullptr) const;

  // RegDeleteKey: deletes the key below this one with its values; a key that
  // still has subkeys is refused with ERROR_ACCESS_DENIED.
  LONG delete_subkey(std::wstring_view subkey);
  // SHDeleteKey: deletes the key below this one with all of its subkeys.
  LONG delete_tree(std::wstring_view subkey);

  // RegQueryInfoKey: counts and maximum lengths.
  LONG query_info(KeyInfo& info) const;

 private:
  friend struct KeyAccess;
  bool open_ = false;
  Root root_ = Root::local_machine;
  std::vector<std::wstring> path_;  // below the root's hive, in stored case
  REGSAM access_ = 0;
};

// Changes of several keys made as one (a REGEDIT4 merge): apply() makes them
// in their order on the hives loaded in memory, under the hives' locks, and
// then saves each hive it changed once. When a change fails, no hive is
// changed and apply() returns that change's error. The hives are locked in
// one order (HKEY_LOCAL_MACHINE's before HKEY_CURRENT_USER's).
class ChangeSet {
 public:
  // Creates the key `subkey` of `root` and any missing keys on its path
  // (opens it when it exists); the values set and deleted next are its.
  void create_key(Root root, std::wstring_view subkey);
  // Deletes the key `subkey` of `root` with all of its subkeys; a missing
  // key is no error. No key is current after it.
  void delete_tree(Root root, std::wstring_view subkey);
  // A value of the key created last: set (as Key::set_value), or deleted
  // (a missing value is no error). Without a current key apply() fails
  // with ERROR_INVALID_HANDLE.
  void set_value(std::wstring_view name, DWORD type, std::vector<BYTE> data);
  void set_string(std::wstring_view name, std::wstring_view value);
  void set_dword(std::wstring_view name, DWORD value);
  void delete_value(std::wstring_view name);

  bool empty() const { return changes_.empty(); }
  LONG apply() const;

 private:
  enum class Kind { create_key, delete_tree, set_value, delete_value };
  struct Change {
    Kind kind;
    Root root;
    std::wstring name;  // the subkey of a key change, the value's name otherwise
    DWORD type = 0;
    std::vector<BYTE> data;
  };
  std::vector<Change> changes_;
};

// What a reader compares to learn whether a hive changed: equal stamps of
// one root mean that no write changed its hive in between, from any process
// (a hive file replaced by other means changes the stamp too), so a reader
// may keep the values it read while the stamp stays equal. Taking one costs
// a few system calls and no parse.
struct ChangeStamp {
  struct File {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const File&) const = default;
  };
  std::uint64_t generation = 0;  // raised by every write that changes the hive
  File persistent;
  File volatile_part;
  bool operator==(const ChangeStamp&) const = default;
};
ChangeStamp change_stamp(Root root);

// Replaces each %NAME% by the environment variable NAME (the exact name
// first, then one that differs only in case); an unknown name and a lone %
// are left as they are.
std::wstring expand_environment_strings(std::wstring_view text);

// One-call forms: open (or create) `subkey` below `parent`, read or write one
// value, close.
LONG read_string(const Key& parent, std::wstring_view subkey, std::wstring_view name,
                 std::wstring& out, DWORD max_chars = kUnlimited);
LONG read_dword(const Key& parent, std::wstring_view subkey, std::wstring_view name, DWORD& out);
LONG write_string(const Key& parent, std::wstring_view subkey, std::wstring_view name,
                  std::wstring_view value, DWORD options = REG_OPTION_NON_VOLATILE);
LONG write_dword(const Key& parent, std::wstring_view subkey, std::wstring_view name,
                 DWORD value, DWORD options = REG_OPTION_NON_VOLATILE);

}  // namespace tolmira::registry
