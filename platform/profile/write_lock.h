#pragma once
// Serialises the read-modify-write of INI files: one writer at a time in
// this process, and one at a time per folder among processes (an advisory
// lock on the folder itself, taken when the file system offers it).
#include <filesystem>
#include <mutex>

#include "platform/fs/files/fd_io.h"

namespace tolmira::profile {

class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& folder);
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  std::unique_lock<std::mutex> in_process_;
  fs::UniqueFd folder_;
};

}  // namespace tolmira::profile
