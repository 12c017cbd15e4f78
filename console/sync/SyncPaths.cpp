/*
 * Pure text helpers for synchronisation paths, with no file-system access: each function looks
 * only at the characters, accepting backslash or slash as separator. FolderAndParentsBelowRoot
 * relies on RootLength, and RootLength uses SyncShareRoot for UNC paths, so all three agree on
 * where the root ends.
 */
#include "console/sync/SyncPaths.h"

namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsUnc(std::wstring_view path) { return path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1]); }

bool HasDrive(std::wstring_view path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// The length of the part that is never created: the share root, or the drive
// with its root separator; 0 for other paths.
std::size_t RootLength(std::wstring_view path) {
  // For "\\H\S\a" this is the length of "\\H\S", which is 5.
  if (IsUnc(path)) return SyncShareRoot(path).size();
  // "C:\x" keeps 3 characters, root separator included; "C:x" keeps only the 2 of the drive.
  if (HasDrive(path)) return path.size() > 2 && IsSlash(path[2]) ? 3 : 2;
  return 0;
}

}  // namespace

std::wstring SyncShareRoot(std::wstring_view path) {
  if (!IsUnc(path)) return {};
  // The host ends at the first separator after the two leading ones; with none, the path is only a
  // host and is returned whole.
  std::size_t host_end = path.find_first_of(L"\\/", 2);
  if (host_end == std::wstring_view::npos) return std::wstring(path);
  std::size_t share_end = path.find_first_of(L"\\/", host_end + 1);
  // When no separator follows the share name, share_end is npos and substr keeps the rest of the
  // path.
  return std::wstring(path.substr(0, share_end));
}

std::wstring CutBeforeLastPoint(std::wstring_view path) {
  // The last point anywhere in the path counts, so "a.b.tsp" loses only ".tsp".
  std::size_t point = path.rfind(L'.');
  return std::wstring(point == std::wstring_view::npos ? path : path.substr(0, point));
}

std::vector<std::wstring> FolderAndParentsBelowRoot(std::wstring_view folder) {
  std::vector<std::wstring> folders{std::wstring(folder)};
  std::size_t root = RootLength(folder);
  if (root == 0) return folders;
  std::wstring_view rest = folder;
  while (true) {
    std::size_t cut = rest.find_last_of(L"\\/");
    // A cut at or inside the root stops the walk. For "\\H\S\a\b" (root 5) the cut at 7 adds
    // "\\H\S\a", and the next cut at 5 ends it.
    if (cut == std::wstring_view::npos || cut <= root) break;
    rest = rest.substr(0, cut);
    folders.emplace_back(rest);
  }
  return folders;
}

bool IsPlainEntryName(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return name.find_first_of(L"\\/:") == std::wstring_view::npos;
}
