#pragma once
// Single-entry file operations with the Win32 results that callers test.
// Every path goes through map_path first.
#include <chrono>
#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/result.h"

namespace tolmira::fs {

// Whether a file or folder exists at the path (attributes can be read).
bool file_exists(const PathText& path);

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY when no one
// may write it, FILE_ATTRIBUTE_NORMAL when neither applies.
Result<DWORD> attributes(const PathText& path);

// Applies FILE_ATTRIBUTE_READONLY: set, the write permissions are removed;
// clear, the owner may write again. Other attribute bits are ignored.
LONG set_attributes(const PathText& path, DWORD attributes);

Result<std::uint64_t> get_file_size(const PathText& path);
Result<std::chrono::system_clock::time_point> get_last_write_time(const PathText& path);

// Deletes a file (not a folder: ERROR_ACCESS_DENIED).
LONG delete_file(const PathText& path);

// Creates one folder: ERROR_ALREADY_EXISTS when the name is taken,
// ERROR_PATH_NOT_FOUND when its parent is missing.
LONG make_directory(const PathText& path);

// Creates a folder and every missing folder above it; an existing folder is
// success.
LONG make_directories(const PathText& path);

// Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise).
LONG remove_directory(const PathText& path);

// Renames or moves a file or folder. An existing target gives
// ERROR_ALREADY_EXISTS unless replace_existing is set (a file then replaces
// a file). A file moved to another file system is copied and then deleted;
// a folder gives ERROR_NOT_SAME_DEVICE.
LONG move_file(const PathText& from, const PathText& to, bool replace_existing);

}  // namespace tolmira::fs
