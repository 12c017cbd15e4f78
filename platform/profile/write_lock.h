#pragma once
// Serialises the read-modify-write of one INI file, among the threads of
// this process and among processes, and nothing more: writers of different
// files do not wait for each other.
//
// The lock is an advisory one (flock) on the file itself. A writer replaces
// the file by a new one, so a lock taken on the file that a writer has just
// replaced is let go and taken again on the new one. A file not there yet is
// locked through its folder until it exists. Where the file system offers
// no such lock, or the file cannot be opened, nothing is locked: the read
// that follows reports why the file cannot be used.
#include <filesystem>

#include "platform/fs/files/fd_io.h"

namespace tolmira::profile {

class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& file);
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  fs::UniqueFd locked_;  // the file, or its folder while it is missing; closing it unlocks
};

}  // namespace tolmira::profile
