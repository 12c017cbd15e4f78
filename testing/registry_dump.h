#pragma once
// The registry below one HKEY_CLASSES_ROOT key as text lines, for tests that
// check what a registration wrote.
#include <string>
#include <vector>

namespace tolmira::testing {

// Every string value below `path` as "key|name=value" lines, the key relative
// to `path`; a key's values come before its subkeys. A missing key gives none.
std::vector<std::wstring> dump_classes_key(const std::wstring& path);

}  // namespace tolmira::testing
