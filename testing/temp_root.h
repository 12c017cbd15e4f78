#pragma once
// A private $TOLMIRA_ROOT for one test: created empty, set in the environment
// for the test's duration, removed afterwards.
#include <filesystem>
#include <string>

#include "platform/fs/files/temp_files.h"

namespace tolmira::testing {

// Makes `path` the platform root of this process while it lives, then puts
// back the root before it (for instance a terminal agent's own root, to
// read or write the terminal's registry as the agent keeps it).
class RootInUse {
 public:
  explicit RootInUse(const std::filesystem::path& path);
  ~RootInUse();
  RootInUse(const RootInUse&) = delete;
  RootInUse& operator=(const RootInUse&) = delete;

 private:
  std::string previous_;
  bool had_previous_ = false;
};

class TempRoot {
 public:
  TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  tolmira::fs::TempFolder folder_;
  RootInUse in_use_;
};

}  // namespace tolmira::testing
