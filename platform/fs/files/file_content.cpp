#include "platform/fs/files/file_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/fs/errors.h"
#include "platform/fs/files/fd_io.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/files/stat_info.h"
#include "platform/fs/files/temp_files.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

// The file that a write must replace: the target of a symbolic link.
stdfs::path write_target(const stdfs::path& path) {
  std::error_code ec;
  if (!stdfs::is_symlink(path, ec)) return path;
  const stdfs::path resolved = stdfs::weakly_canonical(path, ec);
  return ec ? path : resolved;
}

// Gives the new file the owner, group and mode of the file it replaces. A
// process that may not give it away keeps the group where it may (it is a
// member of it); otherwise the group loses its access rather than a group
// of this process gaining it. The errno of a failure.
int keep_owner_and_mode(int fd, const struct stat& existing) {
  mode_t mode = existing.st_mode & 07777;
  if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(S_IRWXG);
  }
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

}  // namespace

Result<std::string> read_file(const PathText& path) {
  const auto mapped = map_path(path);
  if (!mapped) return Failure{mapped.error()};
  UniqueFd fd(::open(mapped->c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return Failure{error_for_path(errno, *mapped)};
  std::string bytes;
  if (const int err = read_rest(fd.get(), bytes); err != 0) return Failure{error_from_errno(err)};
  return bytes;
}

LONG replace_file(const PathText& path, std::string_view bytes, Durability durability) {
  auto replacement = FileReplacement::begin(path);
  if (!replacement) return replacement.error();
  if (const LONG written = replacement->write(bytes); written != ERROR_SUCCESS) return written;
  return replacement->commit(durability);
}

Result<FileReplacement> FileReplacement::begin(const PathText& path, std::optional<mode_t> new_file_mode) {
  const auto mapped = map_path(path);
  if (!mapped) return Failure{mapped.error()};
  FileReplacement replacement;
  replacement.target_ = write_target(*mapped);
  replacement.new_file_mode_ = new_file_mode;
  struct stat existing {};
  if (::stat(replacement.target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode) || is_read_only(existing)) return Failure{ERROR_ACCESS_DENIED};
    replacement.existing_ = existing;
  }
  auto created = create_file_beside(replacement.target_, BesideFile::replacement);
  if (!created) return Failure{created.error()};
  replacement.created_ = std::move(*created);
  return replacement;
}

FileReplacement::~FileReplacement() {
  // Not committed: the new file goes, the old one stays.
  if (created_.fd.valid()) ::unlink(created_.path.c_str());
}

LONG FileReplacement::write(std::string_view bytes) {
  const int err = write_all(created_.fd.get(), bytes);
  return err == 0 ? ERROR_SUCCESS : error_from_errno(err);
}

LONG FileReplacement::commit(Durability durability) {
  const int fd = created_.fd.get();
  if (existing_) {
    if (const int err = keep_owner_and_mode(fd, *existing_); err != 0) return error_from_errno(err);
  } else if (new_file_mode_ && ::fchmod(fd, *new_file_mode_) != 0) {
    return error_from_errno(errno);
  }
  if (durability == Durability::synced && ::fsync(fd) != 0) return error_from_errno(errno);
  LONG result = ERROR_SUCCESS;
  if (const int err = created_.fd.close(); err != 0) result = error_from_errno(err);
  if (result == ERROR_SUCCESS && ::rename(created_.path.c_str(), target_.c_str()) != 0) {
    result = error_for_path(errno, target_);
  }
  if (result != ERROR_SUCCESS) ::unlink(created_.path.c_str());
  return result;
}

}  // namespace tolmira::fs
