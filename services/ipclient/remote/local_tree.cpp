/*
 * Deletes and copies directory trees on the server's own disk. Both public functions first map the
 * caller's path through map_path, then walk the tree and count failures instead of stopping at the
 * first one. RemoveTree goes depth first: it removes each folder's contents, then the folder
 * itself. Entries are told apart by symlink_status, so links are removed or skipped and never
 * followed. CopyTree recreates subfolders and copies regular files with copy_with_progress;
 * entries of any other kind are skipped and not counted.
 */
#include "services/ipclient/remote/local_tree.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/files/file_copy.h"
#include "platform/fs/paths/path_map.h"

namespace stdfs = std::filesystem;

namespace {

// A drive root such as "C:\" is left in place.
constexpr std::size_t kDriveRootChars = 3;

// Adds the owner-write bit without following a link, so a read-only file can then be removed; a
// failure here is ignored and shows up only as a failed remove.
void MakeWritable(const stdfs::path& path) {
  std::error_code error;
  stdfs::permissions(path, stdfs::perms::owner_write, stdfs::perm_options::add | stdfs::perm_options::nofollow,
                     error);
}

int RemoveTree(const stdfs::path& folder, bool removeFolder) {
  int failed = 0;
  std::error_code error;
  std::vector<stdfs::path> entries;
  // Entries are collected before any is removed so that deleting does not disturb the iterator; an
  // unreadable folder simply yields no entries.
  for (const auto& entry : stdfs::directory_iterator(folder, error)) entries.push_back(entry.path());
  for (const stdfs::path& entry : entries) {
    const stdfs::file_status status = stdfs::symlink_status(entry, error);
    // symlink_status makes a link to a folder count as a non-directory, so the link itself is
    // removed and its target is never entered.
    if (stdfs::is_directory(status)) {
      failed += RemoveTree(entry, true);
      continue;
    }
    if (!stdfs::is_symlink(status)) MakeWritable(entry);
    if (!stdfs::remove(entry, error)) ++failed;
  }
  // A drive root passes false here, so its contents are emptied but the root stays.
  if (removeFolder) {
    MakeWritable(folder);
    if (!stdfs::remove(folder, error)) ++failed;
  }
  return failed;
}

// Every file below the source, for counting what could not be copied.
int CountFiles(const stdfs::path& folder) {
  int files = 0;
  std::error_code error;
  // Iteration stops at the first error, so the count covers only what was listed up to that point.
  for (auto it = stdfs::recursive_directory_iterator(folder, error); !error && it != stdfs::end(it);
       it.increment(error)) {
    if (!it->is_directory(error)) ++files;
  }
  return files;
}

// True when `inner` is `outer` or lies below it.
bool IsWithin(const stdfs::path& inner, const stdfs::path& outer) {
  std::error_code error;
  // Both paths are resolved as far as they exist, then compared part by part: C:\a\b within C:\a
  // is true, but C:\ab within C:\a is false because "ab" differs from "a".
  const stdfs::path a = stdfs::weakly_canonical(inner, error);
  const stdfs::path b = stdfs::weakly_canonical(outer, error);
  auto it = a.begin();
  for (auto part = b.begin(); part != b.end(); ++part, ++it) {
    if (it == a.end() || *it != *part) return false;
  }
  return true;
}

int CopyTree(const stdfs::path& source, const stdfs::path& destination) {
  int failed = 0;
  std::error_code error;
  std::vector<stdfs::path> entries;
  for (const auto& entry : stdfs::directory_iterator(source, error)) entries.push_back(entry.path());
  for (const stdfs::path& entry : entries) {
    const stdfs::path target = destination / entry.filename();
    const stdfs::file_status status = stdfs::symlink_status(entry, error);
    if (stdfs::is_directory(status)) {
      stdfs::create_directory(target, error);
      failed += CopyTree(entry, target);
    } else if (stdfs::is_regular_file(status)) {
      // A failed copy counts one; special files and links count nothing.
      if (tolmira::fs::copy_with_progress(entry, target) != ERROR_SUCCESS) ++failed;
    }
  }
  return failed;
}

}  // namespace

int RemoveDirTree(std::wstring_view folder) {
  const auto mapped = tolmira::fs::map_path(std::wstring(folder));
  // A path that cannot be mapped counts as one failure.
  if (!mapped) return 1;
  std::error_code error;
  const stdfs::file_status status = stdfs::symlink_status(*mapped, error);
  // A path that does not exist counts as already removed.
  if (!stdfs::exists(status)) return 0;
  // The caller's own text is measured, not the mapped path: "C:\" (3) is kept, "C:\x" (4) is
  // removed.
  const bool driveRoot = folder.size() <= kDriveRootChars;
  // A file or link given as the folder is removed on its own.
  if (!stdfs::is_directory(status)) return stdfs::remove(*mapped, error) ? 0 : 1;
  return RemoveTree(*mapped, !driveRoot);
}

int CopyDirTree(std::wstring_view sourceFolder, std::wstring_view destinationFolder) {
  const auto source = tolmira::fs::map_path(std::wstring(sourceFolder));
  const auto destination = tolmira::fs::map_path(std::wstring(destinationFolder));
  // With no mappable source there is nothing to count, so the result is 0.
  if (!source) return 0;
  // A copy into the source itself would never end.
  if (!destination || IsWithin(*destination, *source)) return CountFiles(*source);
  std::error_code error;
  // Folders that exist already or cannot be made are passed over; the
  // copies into them count their own failures.
  if (destinationFolder.size() > kDriveRootChars) stdfs::create_directories(*destination, error);
  return CopyTree(*source, *destination);
}
