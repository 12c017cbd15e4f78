#pragma once
// Copying a folder of the terminal's disk into another, as the save-tree
// request does.

#include <filesystem>

#include "platform/base/win_types.h"
#include "terminal/agent/terminal/terminal_disk.h"

// Copies everything below `source` into `target` (both resolved paths of
// `disk`; `target` is created when missing), replacing files of the same
// name. A link is copied so that it leads to the same file as before: its
// target is rewritten for the copy's depth. ERROR_INVALID_PARAMETER for a
// target that is the source or lies inside it; ERROR_ACCESS_DENIED when a
// link leads out of the disk or a folder stands where a file goes; the
// code of the failure when an entry cannot be written (ERROR_DISK_FULL on a
// full disk). A failure ends the copy: what was copied before it stays,
// and the file that failed leaves no part of itself.
LONG CopyTerminalTree(const TerminalDisk& disk, const std::filesystem::path& source,
                      const std::filesystem::path& target);
