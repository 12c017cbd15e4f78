// The one-call forms of registry.h: open or create, one value, close.
#include "platform/registry/registry.h"

namespace tolmira::registry {

// The temporary Key closes itself on return. A failed open returns its own error and leaves `out`
// untouched, and KEY_READ carries the KEY_QUERY_VALUE that the read needs.
LONG read_string(const Key& parent, std::wstring_view subkey, std::wstring_view name,
                 std::wstring& out, DWORD max_chars) {
  Key key;
  LONG rc = key.open(parent, subkey, KEY_READ);
  return rc == ERROR_SUCCESS ? key.query_string(name, out, max_chars) : rc;
}

LONG read_dword(const Key& parent, std::wstring_view subkey, std::wstring_view name, DWORD& out) {
  Key key;
  LONG rc = key.open(parent, subkey, KEY_READ);
  return rc == ERROR_SUCCESS ? key.query_dword(name, out) : rc;
}

// Goes through create, so missing keys on the path are made, volatile when `options` asks for it.
// KEY_WRITE includes both KEY_CREATE_SUB_KEY and KEY_SET_VALUE.
LONG write_string(const Key& parent, std::wstring_view subkey, std::wstring_view name,
                  std::wstring_view value, DWORD options) {
  Key key;
  LONG rc = key.create(parent, subkey, options, KEY_WRITE);
  return rc == ERROR_SUCCESS ? key.set_string(name, value) : rc;
}

LONG write_dword(const Key& parent, std::wstring_view subkey, std::wstring_view name, DWORD value,
                 DWORD options) {
  Key key;
  LONG rc = key.create(parent, subkey, options, KEY_WRITE);
  return rc == ERROR_SUCCESS ? key.set_dword(name, value) : rc;
}

}  // namespace tolmira::registry
