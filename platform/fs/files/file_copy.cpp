/*
 * Copies a file into a new file created beside the target, then renames it into place once its
 * content, mode, times and flush are done, so the target name only ever holds a complete copy. The
 * progress callback and the cancel flag are consulted around every 64 KiB chunk. PartialFile
 * removes the new file on every early return.
 */
#include "platform/fs/files/file_copy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fs/errors.h"
#include "platform/fs/files/fd_io.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/files/stat_info.h"
#include "platform/fs/files/temp_files.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t kChunk = 64 * 1024;

// Removes a half-written file unless the copy was completed.
class PartialFile {
 public:
  explicit PartialFile(stdfs::path path) : path_(std::move(path)) {}
  ~PartialFile() {
    // Runs on every return of copy_with_progress before keep(), so failures and cancels leave no
    // new file behind.
    if (!kept_) ::unlink(path_.c_str());
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  void keep() { kept_ = true; }

 private:
  stdfs::path path_;
  bool kept_ = false;
};

bool cancelled(const CopyOptions& options) {
  return options.cancel != nullptr && options.cancel->load();
}

bool report(const CopyOptions& options, std::uint64_t copied, std::uint64_t total) {
  return !options.progress || options.progress(copied, total);
}

// Checks an existing target; ERROR_SUCCESS when the copy may go on.
LONG check_target(const stdfs::path& target, const struct stat& source, const CopyOptions& options) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) {
    return errno == ENOENT ? ERROR_SUCCESS : error_for_path(errno, target);
  }
  // fail_if_exists is tested before identity, so a copy onto itself with that option reports
  // ERROR_FILE_EXISTS.
  if (options.fail_if_exists) return ERROR_FILE_EXISTS;
  // The same device and inode means the target is the source file itself, reached by another name.
  if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino) {
    return ERROR_SHARING_VIOLATION;
  }
  if (S_ISDIR(existing.st_mode)) return ERROR_ACCESS_DENIED;
  if (is_read_only(existing)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

LONG copy_content(int from, int to, std::uint64_t total, const CopyOptions& options) {
  // The callback sees (0, total) before any read, so a false return cancels before a byte is
  // written. total is the size at fstat; if the file grows during the copy, copied passes it.
  if (!report(options, 0, total)) return ERROR_REQUEST_ABORTED;
  std::vector<char> buffer(kChunk);
  std::uint64_t copied = 0;
  for (;;) {
    if (cancelled(options)) return ERROR_REQUEST_ABORTED;
    const long n = read_some(from, buffer.data(), buffer.size());
    if (n < 0) return error_from_errno(errno);
    // The loop stops at end of file, when read returns 0, not when total is reached.
    if (n == 0) return ERROR_SUCCESS;
    if (const int err = write_all(to, {buffer.data(), static_cast<std::size_t>(n)}); err != 0) {
      return error_from_errno(err);
    }
    copied += static_cast<std::uint64_t>(n);
    if (!report(options, copied, total)) return ERROR_REQUEST_ABORTED;
  }
}

LONG finish_target(int fd, const struct stat& source) {
  if (::fchmod(fd, source.st_mode & 07777) != 0) return error_from_errno(errno);
  // The times are set after the last write, since a write would move the modification time again;
  // the flush comes before the rename, so the name never points at unflushed data.
  const timespec times[2] = {source.st_atim, source.st_mtim};
  if (::futimens(fd, times) != 0) return error_from_errno(errno);
  if (::fsync(fd) != 0) return error_from_errno(errno);
  return ERROR_SUCCESS;
}

LONG publish(const stdfs::path& temporary, const stdfs::path& target, bool fail_if_exists) {
  const unsigned flags = fail_if_exists ? RENAME_NOREPLACE : 0U;
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), flags) == 0) {
    return ERROR_SUCCESS;
  }
  // EEXIST arises only under RENAME_NOREPLACE, when a target appeared after check_target.
  if (errno == EEXIST) return ERROR_FILE_EXISTS;
  if (errno == EINVAL && fail_if_exists) {
    // The file system cannot refuse atomically; the target was tested before.
    if (::rename(temporary.c_str(), target.c_str()) == 0) return ERROR_SUCCESS;
  }
  return error_for_path(errno, target);
}

}  // namespace

LONG copy_with_progress(const PathText& from, const PathText& to, const CopyOptions& options) {
  const auto source_path = map_path(from);
  if (!source_path) return source_path.error();
  const auto target_path = map_path(to);
  if (!target_path) return target_path.error();

  UniqueFd source(::open(source_path->c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.valid()) return error_for_path(errno, *source_path);
  struct stat source_stat {};
  if (::fstat(source.get(), &source_stat) != 0) return error_from_errno(errno);
  // fstat on the open descriptor describes the file actually being read, whatever the path names
  // later.
  if (S_ISDIR(source_stat.st_mode)) return ERROR_ACCESS_DENIED;
  if (const LONG refused = check_target(*target_path, source_stat, options); refused != ERROR_SUCCESS) {
    return refused;
  }

  // The new file is made in the target's folder so that the final rename stays within one file
  // system.
  auto created = create_file_beside(*target_path, BesideFile::copy);
  if (!created) return created.error();
  PartialFile partial(created->path);
  const int target_fd = created->fd.get();

  const auto total = static_cast<std::uint64_t>(source_stat.st_size);
  if (const LONG copied = copy_content(source.get(), target_fd, total, options); copied != ERROR_SUCCESS) {
    return copied;
  }
  if (const LONG finished = finish_target(target_fd, source_stat); finished != ERROR_SUCCESS) {
    return finished;
  }
  // Closed before the rename, so a failed close stops the copy before the target is touched.
  if (const int err = created->fd.close(); err != 0) return error_from_errno(err);
  if (const LONG published = publish(created->path, *target_path, options.fail_if_exists);
      published != ERROR_SUCCESS) {
    return published;
  }
  // Only a published copy is kept; after the rename, its temporary name no longer exists.
  partial.keep();
  return ERROR_SUCCESS;
}

}  // namespace tolmira::fs
