/*
 * Finds where a profile file lives and runs either a plain read or a guarded read-modify-write of
 * it. Both load and update start from locate, which puts a bare name in etc_dir and maps any other
 * path. update holds a WriteLock on the resolved path across the read, the edit and the
 * replacement, so the edit sees the latest bytes and writers of one file do not interleave.
 */
#include "platform/profile/profile_file.h"

#include <exception>

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/roots.h"
#include "platform/profile/document_cache.h"
#include "platform/profile/write_lock.h"

namespace tolmira::profile {

fs::Result<std::filesystem::path> locate(const fs::PathText& file) {
  if (file.is_bare_name()) return fs::resolve_components(fs::etc_dir(), {file.text()});
  return fs::map_path(file);
}

std::shared_ptr<const IniDocument> load(const fs::PathText& file) {
  const auto path = locate(file);
  // A path that cannot be located reads as an empty document rather than an error, so readers fall
  // back to their defaults.
  if (!path) return std::make_shared<const IniDocument>(Encoding::Utf8);
  return read_document(*path);
}

LONG update(const fs::PathText& file, Encoding new_file, const std::function<bool(IniDocument&)>& edit,
            fs::Durability durability) {
  try {
    const auto path = locate(file);
    if (!path) return path.error();
    // The Windows directory always exists for bare names.
    if (file.is_bare_name()) fs::make_directories(fs::etc_dir());
    WriteLock lock(*path);
    const auto bytes = fs::read_file(*path);
    // Only a missing file is tolerated; it becomes a new document in the new_file encoding.
    if (!bytes && bytes.error() != ERROR_FILE_NOT_FOUND) return bytes.error();
    IniDocument document = bytes ? IniDocument(*bytes) : IniDocument(new_file);
    // When edit reports no change nothing is written, so removing from a missing file does not
    // create it.
    if (!edit(document)) return ERROR_SUCCESS;
    return fs::replace_file(*path, document.bytes(), durability);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::exception&) {
    return ERROR_GEN_FAILURE;
  }
}

}  // namespace tolmira::profile
