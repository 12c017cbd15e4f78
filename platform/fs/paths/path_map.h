#pragma once
// The mapping from paths in the system's data to paths of this machine,
// applied when a file is opened:
//   C:\dir\f              -> $TOLMIRA_ROOT/drives/c/dir/f
//   \dir\f                -> the same, on drive C
//   \\THIS\SHARE\rest     -> $TOLMIRA_ROOT/shares/SHARE/rest   (THIS names this machine)
//   \\HOST\SHARE\rest     -> $TOLMIRA_ROOT/net/HOST/SHARE/rest (another machine)
//   dir\f                 -> dir/f, relative to the working folder
//   /a/b, a native path   -> unchanged
// Slashes count as backslashes in Windows-form text. "." and ".." are
// resolved in the text; a ".." that would leave the share, the drive or the
// working folder is refused. A component that does not exist with its exact
// case is matched to an existing entry without regard to case; components
// that do not exist keep the case they were given.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/paths/path_text.h"
#include "platform/fs/result.h"

namespace tolmira::fs {

// The path of this machine, or ERROR_BAD_PATHNAME (a ".." escaping its root),
// ERROR_BAD_NETPATH (no host), ERROR_BAD_NET_NAME (no share, or "." or ".."
// as host or share) or ERROR_INVALID_NAME (empty, or holding a NUL).
Result<std::filesystem::path> map_path(const PathText& path);

// An existing folder joined with components, each matched to an existing
// entry without regard to case when its exact spelling does not exist.
std::filesystem::path resolve_components(const std::filesystem::path& base,
                                         const std::vector<std::wstring>& components);

}  // namespace tolmira::fs
