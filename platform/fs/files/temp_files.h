#pragma once
// New files with unique names, in the manner of GetTempFileName.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/files/fd_io.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/result.h"

namespace tolmira::fs {

// Creates a new, empty file named prefix + a unique upper-case hexadecimal
// number + "." + extension in the folder, and returns its path in the form
// the folder was given (a Windows-form folder gives a Windows-form path).
// ERROR_PATH_NOT_FOUND when the folder does not exist.
Result<std::wstring> make_temp_file(const PathText& folder, std::wstring_view prefix,
                                    std::wstring_view extension = L"tmp");

struct CreatedFile {
  std::filesystem::path path;
  UniqueFd fd;
};

// The same in a folder of this machine, name prefix + number + suffix: the
// file is created exclusively (mode 0666 less the umask, and nothing for
// others where the folder gives others nothing) and left open for writing.
Result<CreatedFile> create_unique_file(const std::filesystem::path& folder,
                                       std::string_view prefix, std::string_view suffix);

// What a file written beside its target is for: the whole new content of
// the target (".new"), or a copy under way (".part").
enum class BesideFile { replacement, copy };

// A new file beside `target`, which a writer fills and then renames to the
// target's name: ".NAME.PID-NUMBER.new" (or ".part") in the target's folder,
// created as create_unique_file does. The writer's process id in the name
// tells the file of a writer that was killed from the file of one still at
// work: the first such file that this process makes in a folder sweeps the
// folder first (sweep_leftovers).
Result<CreatedFile> create_file_beside(const std::filesystem::path& target, BesideFile kind);

// Removes from the folder the files that writers of create_file_beside left
// when they were killed: names of that form whose process no longer runs.
// The files of writers still running (this process's among them) and every
// other name stay.
void sweep_leftovers(const std::filesystem::path& folder);

// A new folder of its own in this machine's temporary folder, named prefix
// + six unique characters, removed with all it holds when the object goes.
// Throws std::system_error when it cannot be made.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tolmira::fs
