#include "terminal/agent/terminal/terminal_tree_copy.h"

#include <algorithm>
#include <system_error>

#include "platform/fs/errors.h"
#include "platform/fs/files/file_copy.h"

namespace fs = std::filesystem;

namespace {

// Whether `path` is `folder` or lies below it; both are paths without links.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

// A link already in the place of a copy is replaced, never written
// through, since it may lead anywhere.
void RemoveLink(const fs::path& copy) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(copy, error))) fs::remove(copy, error);
}

// Copies one link so that it leads where the original leads.
bool CopyLink(const TerminalDisk& disk, const fs::path& link, const fs::path& copy) {
  const auto leadsTo = disk.ResolveLink(link);
  if (!leadsTo) return false;
  std::error_code error;
  fs::remove(copy, error);
  fs::create_symlink(leadsTo->lexically_relative(copy.parent_path()), copy, error);
  return !error;
}

// Copies one entry of the tree. A file is written aside and takes its name
// once complete, so that a failed copy leaves no part of itself and an
// earlier copy of that name as it was.
LONG CopyEntry(const TerminalDisk& disk, const fs::path& original, const fs::file_status& status,
               const fs::path& copy) {
  RemoveLink(copy);
  if (fs::is_symlink(status)) return CopyLink(disk, original, copy) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  if (fs::is_directory(status)) {
    std::error_code error;
    fs::create_directories(copy, error);
    return tolmira::fs::error_from(error);
  }
  if (fs::is_regular_file(status)) {
    return tolmira::fs::copy_with_progress(tolmira::fs::PathText(original), tolmira::fs::PathText(copy));
  }
  return ERROR_SUCCESS;
}

}  // namespace

LONG CopyTerminalTree(const TerminalDisk& disk, const fs::path& source, const fs::path& target) {
  if (IsWithin(target, source)) return ERROR_INVALID_PARAMETER;
  std::error_code error;
  fs::create_directories(target, error);
  if (error) return tolmira::fs::error_from(error);
  // The first entry that cannot be copied ends the copy with its code.
  fs::recursive_directory_iterator it(source, error);
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    const fs::path copy = target / it->path().lexically_relative(source);
    if (const LONG copied = CopyEntry(disk, it->path(), status, copy); copied != ERROR_SUCCESS) return copied;
  }
  return tolmira::fs::error_from(error);
}
