#pragma once
// The terminal's registry as the agent's fuzz entries see it: the keys at
// the top of each root, and a registry emptied again after each input so
// that every input starts from the same state.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fs/files/temp_files.h"
#include "platform/registry/registry.h"

namespace agent_fuzz {

namespace reg = tolmira::registry;

// The platform root of the fuzz program: a temporary folder of its own, so
// that the terminal's registry and disk live there.
class FuzzRoot {
 public:
  explicit FuzzRoot(std::string_view prefix) : folder_(prefix) { setenv("TOLMIRA_ROOT", folder_.path().c_str(), 1); }
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  tolmira::fs::TempFolder folder_;
};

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
