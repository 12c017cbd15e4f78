#pragma once
// Whole-tree copy and delete, in the manner of the shell's file operations:
// no questions asked, folders created and files overwritten.
#include <filesystem>
#include <functional>

#include "platform/base/win_types.h"
#include "platform/fs/paths/path_text.h"

namespace tolmira::fs {

// Called before each file or folder is copied; returning false aborts the
// operation.
using TreeProgress = std::function<bool(const std::filesystem::path& item)>;

// Copies the source folder (or file) into the destination folder, which is
// created when missing: copying dir\S into D gives D\S. Existing files are
// overwritten. Symbolic links are copied as links, never followed. An abort
// gives ERROR_CANCELLED and leaves what was copied so far; a destination
// inside the source gives ERROR_INVALID_PARAMETER.
LONG copy_tree(const PathText& source, const PathText& destination_folder,
               const TreeProgress& progress = {});

// Deletes a file or a folder with everything below it.
LONG delete_tree(const PathText& path);

}  // namespace tolmira::fs
