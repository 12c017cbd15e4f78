#pragma once
// A private $TOLMIRA_ROOT for one test: created empty, set in the environment
// for the test's duration, removed afterwards.
#include <filesystem>

namespace tolmira::testing {

class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string previous_;
  bool had_previous_ = false;
};

}  // namespace tolmira::testing
