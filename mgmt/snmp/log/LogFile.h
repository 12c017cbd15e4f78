#pragma once
// The management log files: where they lie and how a block is appended.
#include <string>
#include <string_view>

// MGTLog.ini [Misc] keys naming the two log files and their folder.
inline constexpr std::string_view kErrorLogKey = "MGTseterrorlog";
inline constexpr std::string_view kDebugLogKey = "MGTdebuglog";
inline constexpr std::string_view kLogDirKey = "MGTLogDir";

// A configured log folder without its trailing separator; a root (C:\, \)
// keeps it.
std::string NormaliseLogDir(std::string_view dir);

// Appends `block` with one write to the log file that MGTLog.ini names
// under `fileKey`; nothing when the key is missing. The folder is MGTLogDir,
// created when missing, or the TEMP folder when MGTLogDir is missing or
// cannot be created. A file that cannot be opened or written costs the
// block; the failure goes to the system log.
void AppendLogBlock(std::string_view fileKey, std::string_view block);
