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
// file is created exclusively (mode 0666 less the umask) and left open for
// writing.
Result<CreatedFile> create_unique_file(const std::filesystem::path& folder,
                                       std::string_view prefix, std::string_view suffix);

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
