/*
 * Mounts a size-limited tmpfs on a test folder inside a private mount namespace, keeping in
 * reason_ why this failed, so an empty reason_ means mounted. The destructor detaches the mount,
 * and Fill writes into it until it is full.
 */
#include "testing/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/fs/files/fd_io.h"
#include "testing/private_mounts.h"

namespace tolmira::testing {

SmallDisk::SmallDisk(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::string options = "size=" + std::to_string(bytes);
  if (error) {
    reason_ = "cannot make " + folder_.string() + ": " + error.message();
    return;
  }
  // The private mount namespace is taken first so the tmpfs stays invisible outside this process;
  // a reason from that step stops before mounting.
  reason_ = TakePrivateMounts();
  if (reason_.empty() && ::mount("tolmira-small-disk", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH unmounts lazily, so files still open in the folder do not block it.
  if (Mounted()) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill(const std::string& name) const {
  const fs::UniqueFd fd(::open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  const std::string block(4096, 'f');
  // Appends 4096-byte blocks until a write does not return 0, or not at all when the file did not
  // open.
  while (fd.valid() && fs::write_all(fd.get(), block) == 0) {
  }
}

}  // namespace tolmira::testing
