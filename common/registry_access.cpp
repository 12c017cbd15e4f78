/*
 * Thin wrappers over tolmira::registry that turn its status codes into true or false and write the
 * caller's output only on success.
 */
#include "common/registry_access.h"

namespace registry = tolmira::registry;

bool ReadRegString(const registry::Key& root, std::wstring_view subkey, std::wstring_view value_name,
                   std::wstring& out, std::size_t out_size) {
  // out_size only gates the call; the read itself is always bounded by kRegStringChars.
  if (out_size < kRegStringChars) return false;
  std::wstring value;
  if (registry::read_string(root, subkey, value_name, value, kRegStringChars) != ERROR_SUCCESS) {
    return false;
  }
  // Reading into a local first keeps out unchanged when the registry call fails.
  out = std::move(value);
  return true;
}

bool ReadRegDword(const registry::Key& root, std::wstring_view subkey, std::wstring_view value_name,
                  DWORD& out) {
  DWORD value = 0;
  // value is written to out only after a successful read.
  if (registry::read_dword(root, subkey, value_name, value) != ERROR_SUCCESS) return false;
  out = value;
  return true;
}

bool WriteRegDword(const registry::Key& root, std::wstring_view subkey, std::wstring_view value_name,
                   DWORD value) {
  return registry::write_dword(root, subkey, value_name, value) == ERROR_SUCCESS;
}
