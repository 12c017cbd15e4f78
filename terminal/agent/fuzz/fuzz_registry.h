#pragma once
// The terminal's registry as the agent's fuzz entries see it: the keys at
// the top of each root, and a registry emptied again after each input so
// that every input starts from the same state.
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/registry.h"

namespace agent_fuzz {

namespace reg = tolmira::registry;

// Each root with the name an exported file gives it.
inline const std::pair<reg::Root, std::wstring> kRoots[] = {
    {reg::HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
    {reg::HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {reg::HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
};

inline std::vector<std::wstring> TopKeys(reg::Root root) {
  std::vector<std::wstring> names;
  const reg::Key key(root);
  std::wstring name;
  for (DWORD index = 0; key.enum_key(index, name) == ERROR_SUCCESS; ++index) names.push_back(name);
  return names;
}

inline void ClearRegistry() {
  for (const auto& [root, rootName] : kRoots) {
    reg::Key key(root);
    for (const std::wstring& name : TopKeys(root)) key.delete_tree(name);
  }
}

}  // namespace agent_fuzz
