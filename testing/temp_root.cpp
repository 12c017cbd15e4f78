#include "testing/temp_root.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tolmira::testing {

namespace {

std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolmira-root-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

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

TempRoot::TempRoot() : path_(MakeTempFolder()), in_use_(path_) {}

TempRoot::~TempRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tolmira::testing
