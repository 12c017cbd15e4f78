/*
 * Works out network paths. ShareOfPath cuts a \\SERVER\SHARE\... path after its share.
 * NetworkPathOfFolder maps a folder below the shares directory to \\THISMACHINE\..., maps one
 * below the net directory to \\HOST\SHARE\... and leaves others as they are. It uses NamesBelow to
 * split the folder into names and NetworkPath to join them behind two backslashes.
 */
#include "console/util/files/SharePath.h"

#include <vector>

#include "console/util/system/LoggedOnUser.h"
#include "platform/fs/paths/roots.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

// The names of `folder` below `root`; none when it does not lie below it.
std::vector<std::wstring> NamesBelow(const std::filesystem::path& folder, const std::filesystem::path& root) {
  std::vector<std::wstring> names;
  // Both paths are normalised first, so "." parts or a trailing separator do not stop a match; a
  // folder outside the root gives a relative path starting with "..", which yields no names.
  const std::filesystem::path relative = folder.lexically_normal().lexically_relative(root.lexically_normal());
  for (const std::filesystem::path& name : relative) {
    // The root itself comes back as ".", so it also yields no names.
    if (name == ".." || name == ".") return {};
    if (!name.empty()) names.push_back(tolmira::text::widen(name.string()));
  }
  return names;
}

std::wstring NetworkPath(const std::vector<std::wstring>& names) {
  std::wstring path = L"\\\\";
  for (std::size_t index = 0; index < names.size(); ++index) path += (index == 0 ? L"" : L"\\") + names[index];
  return path;
}

}  // namespace

std::wstring ShareOfPath(std::wstring_view path) {
  // Starts at index 2 to skip the leading backslashes: for \\S\A\f it finds the backslash after S,
  // then cuts at the one after A, giving \\S\A; \\S\A alone comes back whole.
  const std::size_t afterServer = path.find(L'\\', 2);
  if (afterServer == std::wstring_view::npos) return std::wstring(path);
  return std::wstring(path.substr(0, path.find(L'\\', afterServer + 1)));
}

std::wstring NetworkPathOfFolder(const std::filesystem::path& folder) {
  std::wstring thisMachine;
  if (std::vector<std::wstring> names = NamesBelow(folder, tolmira::fs::shares_dir());
      !names.empty() && GetLocalComputerName(thisMachine)) {
    names.insert(names.begin(), thisMachine);
    return NetworkPath(names);
  }
  // Below the net directory both a host and a share name are needed; a folder directly under it
  // stays a plain path.
  if (const std::vector<std::wstring> names = NamesBelow(folder, tolmira::fs::net_dir()); names.size() >= 2) {
    return NetworkPath(names);
  }
  return tolmira::text::widen(folder.string());
}

}  // namespace quillane
