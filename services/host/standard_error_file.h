#pragma once
// The file that standard error is appended to, where it is one: the
// service starter hands the host its log file, log/tolmira.log of the root,
// as standard error and standard output. It is bounded while the host
// runs: once it has reached its limit it is set aside as NAME.1 (replacing
// an older one) and a fresh NAME, with the owner, group and mode of the file
// it follows, takes its place.
#include <cstdint>
#include <filesystem>

class StandardErrorFile {
 public:
  // Takes the file that standard error writes to now; a terminal, a pipe or
  // the journal is none, and is never set aside.
  explicit StandardErrorFile(std::uintmax_t limit);

  // Sets the file aside when it has reached the limit: the fresh file
  // becomes standard error, and standard output where that wrote to the
  // same file. A file that another has renamed or removed meanwhile is left
  // as it is. Not for two threads at once: the caller serialises it with its
  // writes.
  void SetAsideWhenFull() const;

 private:
  std::filesystem::path m_path;
  std::uintmax_t m_limit;
};
