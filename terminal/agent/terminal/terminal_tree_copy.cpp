#include "terminal/agent/terminal/terminal_tree_copy.h"

#include <algorithm>
#include <system_error>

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

}  // namespace

LONG CopyTerminalTree(const TerminalDisk& disk, const fs::path& source, const fs::path& target) {
  if (IsWithin(target, source)) return ERROR_INVALID_PARAMETER;
  std::error_code error;
  fs::create_directories(target, error);
  if (error) return ERROR_ACCESS_DENIED;
  for (fs::recursive_directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
    const fs::path copy = target / it->path().lexically_relative(source);
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    RemoveLink(copy);
    if (fs::is_symlink(status)) {
      if (!CopyLink(disk, it->path(), copy)) return ERROR_ACCESS_DENIED;
    } else if (fs::is_directory(status)) {
      fs::create_directories(copy, error);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), copy, fs::copy_options::overwrite_existing, error);
    }
  }
  return error ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}
