/*
 * Win32-style file and folder operations over POSIX calls: each maps its path with map_path, makes
 * the call and turns errno into a Win32 code through the errors helpers. move_file renames in
 * place. When the rename crosses file systems, it falls back to copy_with_progress followed by
 * removal of the source.
 */
#include "platform/fs/files/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/errors.h"
#include "platform/fs/files/file_copy.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/files/stat_info.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

// stat follows symbolic links, so these report on a link's target.
Result<struct stat> stat_mapped(const stdfs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return Failure{error_for_path(errno, p)};
  return st;
}

Result<struct stat> stat_path(const PathText& path) {
  const auto mapped = map_path(path);
  if (!mapped) return Failure{mapped.error()};
  return stat_mapped(*mapped);
}

// Reads errno, so it must directly follow the failed call.
LONG last_errno_for(const stdfs::path& p) { return error_for_path(errno, p); }

LONG move_across_devices(const stdfs::path& from, const stdfs::path& to, bool replace_existing) {
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return last_errno_for(from);
  // A folder is not copied here, so a cross-device folder move reports ERROR_NOT_SAME_DEVICE.
  if (S_ISDIR(st.st_mode)) return ERROR_NOT_SAME_DEVICE;
  CopyOptions options;
  options.fail_if_exists = !replace_existing;
  if (const LONG copied = fs::copy_with_progress(from, to, options); copied != ERROR_SUCCESS) {
    // copy_with_progress reports ERROR_FILE_EXISTS; a move reports ERROR_ALREADY_EXISTS, as
    // move_file does.
    return copied == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : copied;
  }
  // The source is removed only after the copy is in place; if removal fails, both files remain.
  if (::unlink(from.c_str()) != 0) return last_errno_for(from);
  return ERROR_SUCCESS;
}

}  // namespace

// Any stat failure reads as absent, not only a missing entry.
bool file_exists(const PathText& path) { return stat_path(path).ok(); }

Result<DWORD> attributes(const PathText& path) {
  const auto st = stat_path(path);
  if (!st) return Failure{st.error()};
  return attributes_of(*st);
}

LONG set_attributes(const PathText& path, DWORD attributes) {
  const auto mapped = map_path(path);
  if (!mapped) return mapped.error();
  const auto st = stat_mapped(*mapped);
  if (!st) return st.error();
  // Setting read-only clears kWriteBits; clearing it adds owner write only, so 0444 becomes 0644.
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0
                          ? (st->st_mode & ~kWriteBits)
                          : (st->st_mode | S_IWUSR);
  // The mask drops the file type bits, which chmod does not take.
  if (::chmod(mapped->c_str(), mode & 07777) != 0) return last_errno_for(*mapped);
  return ERROR_SUCCESS;
}

Result<std::uint64_t> get_file_size(const PathText& path) {
  const auto st = stat_path(path);
  if (!st) return Failure{st.error()};
  return static_cast<std::uint64_t>(st->st_size);
}

Result<std::chrono::system_clock::time_point> get_last_write_time(const PathText& path) {
  const auto st = stat_path(path);
  if (!st) return Failure{st.error()};
  return modification_time(*st);
}

LONG delete_file(const PathText& path) {
  const auto mapped = map_path(path);
  if (!mapped) return mapped.error();
  if (::unlink(mapped->c_str()) != 0) return last_errno_for(*mapped);
  return ERROR_SUCCESS;
}

LONG make_directory(const PathText& path) {
  const auto mapped = map_path(path);
  if (!mapped) return mapped.error();
  // ENOENT from mkdir means a missing parent folder, so it is reported as ERROR_PATH_NOT_FOUND
  // directly.
  if (::mkdir(mapped->c_str(), 0777) != 0) {
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : last_errno_for(*mapped);
  }
  return ERROR_SUCCESS;
}

LONG make_directories(const PathText& path) {
  const auto mapped = map_path(path);
  if (!mapped) return mapped.error();
  std::error_code ec;
  stdfs::create_directories(*mapped, ec);
  if (ec) return error_from(ec);
  // An existing folder counts as success; a file already holding the name gives
  // ERROR_ALREADY_EXISTS, whether or not create_directories reported it.
  return stdfs::is_directory(*mapped, ec) ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
}

LONG remove_directory(const PathText& path) {
  const auto mapped = map_path(path);
  if (!mapped) return mapped.error();
  if (::rmdir(mapped->c_str()) != 0) {
    // rmdir may report a non-empty folder as EEXIST or ENOTEMPTY; both become ERROR_DIR_NOT_EMPTY.
    return errno == EEXIST ? ERROR_DIR_NOT_EMPTY : last_errno_for(*mapped);
  }
  return ERROR_SUCCESS;
}

LONG move_file(const PathText& from, const PathText& to, bool replace_existing) {
  const auto source = map_path(from);
  if (!source) return source.error();
  const auto target = map_path(to);
  if (!target) return target.error();
  const unsigned flags = replace_existing ? 0U : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), flags) == 0) {
    return ERROR_SUCCESS;
  }
  int err = errno;
  if (err == EINVAL && !replace_existing) {
    // The file system cannot refuse atomically; test first, then rename.
    if (::access(target->c_str(), F_OK) == 0) return ERROR_ALREADY_EXISTS;
    if (::rename(source->c_str(), target->c_str()) == 0) return ERROR_SUCCESS;
    err = errno;
  }
  // A rename cannot cross file systems, so the file is copied instead and its source removed.
  if (err == EXDEV) return move_across_devices(*source, *target, replace_existing);
  if (err == EEXIST || err == ENOTEMPTY) return ERROR_ALREADY_EXISTS;
  // ENOENT while the source still exists means the target's folder is missing.
  if (err == ENOENT && ::access(source->c_str(), F_OK) == 0) return ERROR_PATH_NOT_FOUND;
  // Any other error is judged against the source path, so a missing source gives FILE_NOT_FOUND
  // and a missing source folder PATH_NOT_FOUND.
  return error_for_path(err, *source);
}

}  // namespace tolmira::fs
