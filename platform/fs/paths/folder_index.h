#pragma once
// Finding a folder's entry by a name without regard to case.
//
// A name that does not exist with its exact case needs every entry of its
// folder compared with it. A folder of thousands of entries (the status
// files of a fleet's image boots, a repository) costs a read of the whole
// folder on every such look, which then grows with the fleet. So the names
// of a folder looked at are kept, by their case-folded form, and kept
// current by the system's change notification (inotify): a look reads the
// changes queued since the last one, then finds the name by its key. A
// folder whose file system tells no change made elsewhere (network and
// user-space file systems), or that the system will not watch, is read
// every time, as is every folder where notification is not to be had.
#include <optional>
#include <string>

namespace tolmira::fs::detail {

// The entry of `folder` whose name equals `name` without regard to case;
// the first in byte order when several do. Nothing when there is none or
// the folder cannot be read.
std::optional<std::string> find_any_case(const std::string& folder, const std::wstring& name);

}  // namespace tolmira::fs::detail
