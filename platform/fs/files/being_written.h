#pragma once
// Whether a file is still being written by someone else.
#include "platform/fs/paths/path_text.h"

namespace tolmira::fs {

// Whether a write lock is held on the file (by another process, or through
// another opening of it), as an FTP server holds one on a file while it is
// uploaded. False when the file cannot be opened. The path goes through
// map_path first.
bool being_written(const PathText& path);

}  // namespace tolmira::fs
