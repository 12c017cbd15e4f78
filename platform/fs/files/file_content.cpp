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

LONG write_new_file(int fd, std::string_view bytes, const struct stat* existing, Durability durability) {
  if (const int err = write_all(fd, bytes); err != 0) return error_from_errno(err);
  if (existing != nullptr && ::fchmod(fd, existing->st_mode & 07777) != 0) return error_from_errno(errno);
  if (durability == Durability::synced && ::fsync(fd) != 0) return error_from_errno(errno);
  return ERROR_SUCCESS;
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
  const auto mapped = map_path(path);
  if (!mapped) return mapped.error();
  const stdfs::path target = write_target(*mapped);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && (S_ISDIR(existing.st_mode) || is_read_only(existing))) return ERROR_ACCESS_DENIED;

  auto created = create_unique_file(target.parent_path(), "." + target.filename().string() + ".", ".new");
  if (!created) return created.error();
  LONG result = write_new_file(created->fd.get(), bytes, exists ? &existing : nullptr, durability);
  if (const int err = created->fd.close(); result == ERROR_SUCCESS && err != 0) result = error_from_errno(err);
  if (result == ERROR_SUCCESS && ::rename(created->path.c_str(), target.c_str()) != 0) {
    result = error_for_path(errno, target);
  }
  if (result != ERROR_SUCCESS) ::unlink(created->path.c_str());
  return result;
}

}  // namespace tolmira::fs
