#pragma once
// Text rules for the paths of a package synchronisation (Windows-form text).
#include <string>
#include <string_view>
#include <vector>

// The share of a path that begins with two backslashes: "\\HOST\SHARE" cut
// before the backslash that follows the share name, or the whole path when
// none follows. Empty for any other path.
std::wstring SyncShareRoot(std::wstring_view path);

// The path cut before its last point (the folder of a package file); the
// path itself when it has no point.
std::wstring CutBeforeLastPoint(std::wstring_view path);

// `folder` followed by each folder above it, deepest first, that lies below
// the share root (for "\\HOST\SHARE\...") or below the drive's root folder
// (for "C:\...").
std::vector<std::wstring> FolderAndParentsBelowRoot(std::wstring_view folder);

// Whether `name` is one plain entry name: not empty, no separator, no drive
// and not "." or "..".
bool IsPlainEntryName(std::wstring_view name);
