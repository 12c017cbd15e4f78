/*
 * Collects every string value under an HKEY_CLASSES_ROOT key as "key|name=value" lines by a
 * depth-first walk, each key's values before its subkeys.
 */
#include "testing/registry_dump.h"

#include "platform/registry/registry.h"

namespace tolmira::testing {
namespace {

using registry::HKEY_CLASSES_ROOT;
using registry::Key;

// relative starts empty, so values of path itself come out as "|name=value" and those of subkey
// Sub as "Sub|name=value"; a key that fails to open adds nothing.
void dump(const std::wstring& path, const std::wstring& relative, std::vector<std::wstring>& lines) {
  Key key;
  if (key.open(HKEY_CLASSES_ROOT, path) != ERROR_SUCCESS) return;
  std::wstring name;
  for (DWORD i = 0; key.enum_value(i, name) == ERROR_SUCCESS; ++i) {
    std::wstring value;
    key.query_string(name, value);
    lines.push_back(relative + L"|" + name + L"=" + value);
  }
  for (DWORD i = 0; key.enum_key(i, name) == ERROR_SUCCESS; ++i) {
    dump(path + L"\\" + name, relative.empty() ? name : relative + L"\\" + name, lines);
  }
}

}  // namespace

std::vector<std::wstring> dump_classes_key(const std::wstring& path) {
  std::vector<std::wstring> lines;
  dump(path, L"", lines);
  return lines;
}

}  // namespace tolmira::testing
