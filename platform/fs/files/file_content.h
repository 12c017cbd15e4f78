#pragma once
// Whole-file reads and atomic whole-file replacement.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/fs/files/temp_files.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/result.h"

namespace tolmira::fs {

// Every byte of a file. A folder gives ERROR_ACCESS_DENIED.
Result<std::string> read_file(const PathText& path);

// Whether a replacement is on the disk before it takes the file's name.
// `synced`: once the call returned, a crash leaves the new bytes. `unsynced`
// saves the flush, for a small file rewritten often whose loss costs little
// (a counter of attempts): after a crash it may hold the old bytes, the new
// ones or none, but never a mixture.
enum class Durability { synced, unsynced };

// Replaces (or creates) a file with the bytes: they are written to a new
// file in the same folder (create_file_beside), which then takes the name,
// so that readers see the old content or the new one, never a mixture. An
// existing file keeps its owner, group and permissions (a process that may
// not give a file to another owner keeps the group where it is a member of
// it, and otherwise leaves the group no access); a read-only one is refused
// (ERROR_ACCESS_DENIED), as is a folder. A new file is made as
// create_unique_file makes it. A symbolic link is followed and its target
// replaced.
LONG replace_file(const PathText& path, std::string_view bytes, Durability durability = Durability::synced);

// The same for bytes that come in pieces (a file received block by block):
// written to the new file as they come, which takes the name at commit().
// Left without a commit (or when the commit fails), the new file is removed
// and the file of that name stays as it was.
class FileReplacement {
 public:
  // The new file beside the path's file, or the error of replace_file.
  // `new_file_mode`, when given, is the exact mode of a file that did not
  // exist before (for a file that must never be more open than that).
  static Result<FileReplacement> begin(const PathText& path, std::optional<mode_t> new_file_mode = std::nullopt);

  FileReplacement() = default;
  FileReplacement(FileReplacement&&) = default;
  FileReplacement& operator=(FileReplacement&&) = default;
  ~FileReplacement();

  // The Win32 code of a failed write, else ERROR_SUCCESS.
  LONG write(std::string_view bytes);
  LONG commit(Durability durability = Durability::synced);

 private:
  std::filesystem::path target_;
  CreatedFile created_;
  std::optional<struct stat> existing_;
  std::optional<mode_t> new_file_mode_;
};

}  // namespace tolmira::fs
