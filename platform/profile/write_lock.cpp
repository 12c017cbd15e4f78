#include "platform/profile/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace tolmira::profile {
namespace {

std::mutex& writers() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

WriteLock::WriteLock(const std::filesystem::path& folder)
    : in_process_(writers()),
      folder_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!folder_.valid()) return;
  while (::flock(folder_.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
}

WriteLock::~WriteLock() {
  if (folder_.valid()) ::flock(folder_.get(), LOCK_UN);
}

}  // namespace tolmira::profile
