/*
 * RootInUse sets TOLMIRA_ROOT for its lifetime, then restores or unsets the earlier value;
 * TempRoot pairs it with a fresh temporary folder.
 */
#include "testing/temp_root.h"

#include <cstdlib>
#include <string>

namespace tolmira::testing {

RootInUse::RootInUse(const std::filesystem::path& path) {
  if (const char* old = std::getenv("TOLMIRA_ROOT")) {
    previous_ = old;
    had_previous_ = true;
  }
  setenv("TOLMIRA_ROOT", path.c_str(), 1);
}

RootInUse::~RootInUse() {
  if (had_previous_) {
    setenv("TOLMIRA_ROOT", previous_.c_str(), 1);
  } else {
    unsetenv("TOLMIRA_ROOT");
  }
}

// folder_ is declared before in_use_, so the folder exists before the root points at it, and the
// root is put back before the folder goes.
TempRoot::TempRoot() : folder_("tolmira-root-"), in_use_(folder_.path()) {}

}  // namespace tolmira::testing
