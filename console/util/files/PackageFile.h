#pragma once
// Package files: INI files with a [Version] and a [Script] section. The
// routines here read and patch them; a file that cannot be opened gives the
// Win32 code, which the caller turns into its message.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/result.h"

namespace quillane {

inline constexpr std::wstring_view kScriptSection = L"[Script]";

// The file's lines without their line ends (LF or CR LF).
tolmira::fs::Result<std::vector<std::wstring>> ReadTextLines(const tolmira::fs::PathText& path);
// The whole text file, each line followed by CR LF.
bool ReadTextFile(const tolmira::fs::PathText& path, std::wstring& text);

// The OS of the first "CO" line of [Script] (two characters from the fourth,
// or the fifth after a double quote), else OS of [Version] when not empty,
// else `default_os`.
std::wstring PackageOS(const tolmira::fs::PathText& path, std::wstring_view default_os);

// The first line after "[Script]" beginning with `prefix` (case-sensitive);
// empty when there is none.
tolmira::fs::Result<std::wstring> ScriptLine(const tolmira::fs::PathText& path, std::wstring_view prefix);

// The lines of a file once the first line beginning with `prefix` is
// replaced by `new_line` (runs of empty lines after it kept to three); the
// new line is appended when no line begins with the prefix.
std::vector<std::wstring> ReplacedLines(const std::vector<std::wstring>& lines, std::wstring_view prefix,
                                        std::wstring_view new_line);
// Rewrites the file with ReplacedLines, each line ended by CR LF.
LONG ReplaceLineInFile(const tolmira::fs::PathText& path, std::wstring_view prefix, std::wstring_view new_line);

}  // namespace quillane
