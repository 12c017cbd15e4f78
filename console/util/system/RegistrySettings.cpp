/*
 * One-shot registry reads and writes over tolmira::registry::Key: each call opens the key with
 * only the access it needs, does one query or set and turns the status into a bool. A DWORD write
 * creates a missing key, while a string write needs the key to exist.
 */
#include "console/util/system/RegistrySettings.h"

namespace quillane {

using tolmira::registry::Key;

DWORD EffectiveSWPkgTimeout(bool stored, DWORD value) {
  if (!stored) return kDefaultSWPkgTimeout;
  // Stored values below 31 become 30 (0 gives 30, 45 stays 45); a missing value gives 60.
  return value < 31 ? 30 : value;
}

bool RegQueryString(Root root, std::wstring_view subkey, std::wstring_view name, std::wstring& out) {
  Key key;
  if (key.open(root, subkey, tolmira::registry::KEY_QUERY_VALUE) != ERROR_SUCCESS) return false;
  // The read is capped at kMaxRegStringChars, so a longer value fails rather than being cut.
  return key.query_string(name, out, kMaxRegStringChars) == ERROR_SUCCESS;
}

bool RegSetString(Root root, std::wstring_view subkey, std::wstring_view name, std::wstring_view text) {
  Key key;
  if (key.open(root, subkey, tolmira::registry::KEY_SET_VALUE) != ERROR_SUCCESS) return false;
  return key.set_string(name, text) == ERROR_SUCCESS;
}

bool RegQueryDword(Root root, std::wstring_view subkey, std::wstring_view name, DWORD& out) {
  Key key;
  if (key.open(root, subkey, tolmira::registry::KEY_QUERY_VALUE) != ERROR_SUCCESS) return false;
  return key.query_dword(name, out) == ERROR_SUCCESS;
}

bool RegSetDword(Root root, std::wstring_view subkey, std::wstring_view name, DWORD value) {
  Key key;
  if (key.create(root, subkey) != ERROR_SUCCESS) return false;
  return key.set_dword(name, value) == ERROR_SUCCESS;
}

}  // namespace quillane
