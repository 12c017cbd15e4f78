#pragma once
// File copy with progress and cancel, in the manner of CopyFileEx.
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/base/win_types.h"
#include "platform/fs/paths/path_text.h"

namespace tolmira::fs {

// Called once before the first byte is copied (copied 0) and after every
// chunk written; an empty file gives the single call (0, 0). Returning false
// cancels the copy.
using CopyProgress = std::function<bool(std::uint64_t copied, std::uint64_t total)>;

struct CopyOptions {
  bool fail_if_exists = false;    // an existing target gives ERROR_FILE_EXISTS
  CopyProgress progress;          // may be empty
  const std::atomic<bool>* cancel = nullptr;  // checked before every chunk
};

// Copies the content, permissions and modification time of a file. The
// target appears only once complete: a failed or cancelled copy leaves an
// existing target as it was and creates none. A cancel gives
// ERROR_REQUEST_ABORTED; a folder as source ERROR_ACCESS_DENIED; a copy of a
// file onto itself ERROR_SHARING_VIOLATION.
LONG copy_with_progress(const PathText& from, const PathText& to, const CopyOptions& options = {});

}  // namespace tolmira::fs
