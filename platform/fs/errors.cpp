/*
 * Translates errno values and std::error_code results into Win32 error codes; error_for_path tells
 * a missing file from a missing folder by checking the path's parent.
 */
#include "platform/fs/errors.h"

#include <cerrno>

namespace tolmira::fs {

LONG error_from_errno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    // Every refusal to touch an entry, including a folder opened as a file, is reported as access
    // denied.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    // Any errno not listed becomes ERROR_GEN_FAILURE.
    default: return ERROR_GEN_FAILURE;
  }
}

LONG error_from(const std::error_code& ec) {
  if (!ec) return ERROR_SUCCESS;
  return error_from_errno(ec.value());
}

LONG error_for_path(int err, const std::filesystem::path& path) {
  if (err != ENOENT) return error_from_errno(err);
  std::error_code ec;
  const std::filesystem::path parent = path.parent_path();
  // For a missing /a/b/c.txt, an existing /a/b gives ERROR_FILE_NOT_FOUND and a missing one
  // ERROR_PATH_NOT_FOUND; a bare name with no parent counts as a missing file.
  if (parent.empty() || std::filesystem::is_directory(parent, ec)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

LONG error_for_path(const std::error_code& ec, const std::filesystem::path& path) {
  if (!ec) return ERROR_SUCCESS;
  return error_for_path(ec.value(), path);
}

}  // namespace tolmira::fs
