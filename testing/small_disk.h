#pragma once
// A file system of its own on a folder for one test, a few hundred
// kilobytes large, so that a full disk is a real one: a tmpfs mounted in a
// mount namespace that this process takes for itself, so that nothing
// outside the test program sees it and nothing stays mounted after it.
#include <cstddef>
#include <filesystem>
#include <string>

namespace tolmira::testing {

class SmallDisk {
 public:
  // Mounts a file system of `bytes` on `folder` (made when missing). It
  // needs root; where mounting is impossible nothing is mounted and
  // Reason() says why, for the test to skip with.
  SmallDisk(const std::filesystem::path& folder, std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return reason_.empty(); }
  const std::string& Reason() const { return reason_; }

  // Fills the disk with the file `name` of its folder until no block more
  // fits; what is left is the slack at the end of the files already there.
  void Fill(const std::string& name = "filler") const;

 private:
  std::filesystem::path folder_;
  std::string reason_;
};

}  // namespace tolmira::testing
