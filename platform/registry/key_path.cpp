/*
 * Validates and splits subkey paths and places each predefined root in a hive. split_key_path
 * checks every name with is_valid_key_name, which relies on is_plain_char. hive_of and base_path
 * together put classes_root into the machine hive below SOFTWARE\Classes.
 */
#include "platform/registry/key_path.h"

#include <algorithm>

#include "platform/registry/registry.h"

namespace tolmira::registry::detail {

bool is_plain_char(wchar_t c) {
  const auto code = static_cast<std::uint32_t>(c);
  // Rejects C0 controls, DEL and C1 controls: 0x85 is false, while 0xA0 is true.
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code <= 0x10FFFF;
}

namespace {

// 1 to 255 plain characters, no backslash.
bool is_valid_key_name(std::wstring_view name) {
  return !name.empty() && name.size() <= kMaxKeyNameChars &&
         std::all_of(name.begin(), name.end(), [](wchar_t c) { return c != L'\\' && is_plain_char(c); });
}

}  // namespace

LONG split_key_path(std::wstring_view path, std::vector<std::wstring>& names) {
  names.clear();
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  if (path.empty()) return ERROR_SUCCESS;
  std::size_t start = 0;
  while (true) {
    // find gives npos for the last name, and clamping it to the size ends that name at the end of
    // the path.
    const std::size_t end = std::min(path.find(L'\\', start), path.size());
    const std::wstring_view name = path.substr(start, end - start);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (!is_valid_key_name(name)) return ERROR_INVALID_PARAMETER;
    names.emplace_back(name);
    if (end == path.size()) return ERROR_SUCCESS;
    start = end + 1;
  }
}

Hive hive_of(Root root) { return root == Root::current_user ? Hive::user : Hive::machine; }

std::vector<std::wstring> base_path(Root root) {
  if (root == Root::classes_root) return {L"SOFTWARE", L"Classes"};
  return {};
}

}  // namespace tolmira::registry::detail
