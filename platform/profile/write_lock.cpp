#include "platform/profile/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace tolmira::profile {
namespace {

bool lock_exclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether the path still names what was locked: the same file, or, for a
// folder locked while the file was missing, still no file.
bool still_names(const std::filesystem::path& file, int locked, bool missing) {
  struct stat now {};
  if (::stat(file.c_str(), &now) != 0) return missing || errno != ENOENT;
  if (missing) return false;
  struct stat held {};
  return ::fstat(locked, &held) != 0 || (held.st_dev == now.st_dev && held.st_ino == now.st_ino);
}

}  // namespace

WriteLock::WriteLock(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  for (;;) {
    // O_NONBLOCK: a FIFO in the file's place must not hold the writer up.
    fs::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const bool missing = !fd.valid() && errno == ENOENT;
    if (missing) fd = fs::UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || !lock_exclusive(fd.get())) return;
    if (still_names(file, fd.get(), missing)) {
      locked_ = std::move(fd);
      return;
    }
  }
}

}  // namespace tolmira::profile
