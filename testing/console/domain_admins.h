#pragma once
// Test support: this thread's view of /etc/group with one more group,
// "Domain Admins", holding a user, so that the console takes that user for a
// domain administrator.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/text.h"

namespace scope_testing {

// This thread's view of /etc/group with one more group, "Domain Admins",
// holding the logged-on user: the thread gets a mount namespace of its own
// (mount namespaces are per thread) in which a copy of the file is
// bind-mounted over it, and returns to the process's namespace at the end.
// The account lookup is the product's own, through NSS.
class DomainAdminsForThisThread {
 public:
  DomainAdminsForThisThread(const std::filesystem::path& folder, const std::wstring& user)
      : original_(open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC)) {
    const std::filesystem::path copy = folder / "group";
    std::filesystem::copy_file("/etc/group", copy, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(copy, std::ios::app) << "Domain Admins:x:64999:" << tolmira::text::narrow(user) << "\n";
    active_ = original_ >= 0 && unshare(CLONE_NEWNS) == 0 &&
              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount(copy.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0;
  }
  ~DomainAdminsForThisThread() {
    if (original_ >= 0) {
      setns(original_, CLONE_NEWNS);
      close(original_);
    }
  }
  DomainAdminsForThisThread(const DomainAdminsForThisThread&) = delete;
  DomainAdminsForThisThread& operator=(const DomainAdminsForThisThread&) = delete;

  bool active() const { return active_; }

 private:
  int original_;
  bool active_ = false;
};

}  // namespace scope_testing
