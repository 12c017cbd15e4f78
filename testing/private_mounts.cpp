/*
 * Unshares the mount namespace, then makes every mount under the root private, returning the
 * failing step with its errno text.
 */
#include "testing/private_mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace tolmira::testing {

std::string TakePrivateMounts() {
  if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("no mount namespace of the test's own (needs root): ") + std::strerror(errno);
  }
  // Without this, mounts may still propagate to the namespace the process came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("the test's mounts cannot be made private: ") + std::strerror(errno);
  }
  return {};
}

}  // namespace tolmira::testing
