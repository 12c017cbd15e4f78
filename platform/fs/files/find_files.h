#pragma once
// Folder listings with a wildcard pattern, in the manner of FindFirstFile.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/result.h"

namespace tolmira::fs {

struct DirEntry {
  std::wstring name;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;  // as attributes() gives them
  std::uint64_t size = 0;
  std::chrono::system_clock::time_point last_write;
};

// The entries of a folder whose names match the last component of the
// pattern ("dir\*.tsp", "C:\rep\*.*"), sorted by name without regard to case.
// "." and ".." are never listed. A pattern without wildcards finds that one
// entry. No match is an empty list; a missing folder ERROR_PATH_NOT_FOUND.
Result<std::vector<DirEntry>> find_files(const PathText& pattern);

// Windows wildcard matching without regard to case: '*' any run, '?' one
// character; "*.*" matches every name, "name.*" also matches "name", and a
// pattern ending in '.' matches names without an extension.
bool matches_wildcard(std::wstring_view name, std::wstring_view pattern);

}  // namespace tolmira::fs
