#pragma once
// A private $TOLMIRA_ROOT for one test: created empty, set in the environment
// for the test's duration, removed afterwards.
#include <filesystem>
#include <string>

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
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  RootInUse in_use_;
};

}  // namespace tolmira::testing
