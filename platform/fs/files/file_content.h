#pragma once
// Whole-file reads and atomic whole-file replacement.
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/result.h"

namespace tolmira::fs {

// Every byte of a file. A folder gives ERROR_ACCESS_DENIED.
Result<std::string> read_file(const PathText& path);

// Replaces (or creates) a file with the bytes: they are written to a new
// file in the same folder, which then takes the name, so that readers see
// the old content or the new one, never a mixture. An existing file keeps
// its permissions; a read-only one is refused (ERROR_ACCESS_DENIED), as is a
// folder. A symbolic link is followed and its target replaced.
LONG replace_file(const PathText& path, std::string_view bytes);

}  // namespace tolmira::fs
