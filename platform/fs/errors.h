#pragma once
// Win32 result codes for the errors of the file system calls underneath, as
// the system's callers test them.
#include <filesystem>
#include <system_error>

#include "platform/base/win_types.h"

namespace tolmira::fs {

// The Win32 code for an errno value. ENOENT gives ERROR_FILE_NOT_FOUND; use
// error_for_path where the folder/file distinction matters.
LONG error_from_errno(int err);

// The Win32 code for an error_code from std::filesystem (errno-based).
LONG error_from(const std::error_code& ec);

// As error_from_errno, but a missing entry gives ERROR_FILE_NOT_FOUND when its
// folder exists and ERROR_PATH_NOT_FOUND when the folder itself is missing,
// as Windows reports them.
LONG error_for_path(int err, const std::filesystem::path& path);
LONG error_for_path(const std::error_code& ec, const std::filesystem::path& path);

}  // namespace tolmira::fs
