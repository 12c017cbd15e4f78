#include "testing/temp_root.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tolmira::testing {

TempRoot::TempRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolmira-root-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (const char* old = std::getenv("TOLMIRA_ROOT")) {
    previous_ = old;
    had_previous_ = true;
  }
  setenv("TOLMIRA_ROOT", path_.c_str(), 1);
}

TempRoot::~TempRoot() {
  if (had_previous_) {
    setenv("TOLMIRA_ROOT", previous_.c_str(), 1);
  } else {
    unsetenv("TOLMIRA_ROOT");
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tolmira::testing
