#pragma once
// The texts of a configurable image: its configuration line (the script
// line that names the registry file the client merges), the exclusion
// template Psnmp.tpl, and the checks that keep the image's copy and its
// registry file inside their repository.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/paths/path_text.h"

namespace quillane::distribution {

// Strings 1311 and 1400: the configuration lines, in the order they are
// looked for in the package script's [Script] section.
inline constexpr std::array<std::wstring_view, 2> kConfigLinePrefixes{L"SF \"PryxConfig\"", L"SF \"CEConfig\""};
// What the copy's configuration line gets after it: the image's registry
// replaces the client's, or is appended to it.
inline constexpr std::wstring_view kReplaceChoice = L" \"REPLACE\"";
inline constexpr std::wstring_view kAppendChoice = L" \"APPEND\"";
// The exclusion template in the base directory.
inline constexpr std::wstring_view kExclusionTemplate = L"\\Psnmp.tpl";

// Append is preset when the upper-cased line holds APPEND and the twelve
// characters that end one before its first occurrence are "PRYXCONFIG" in
// double quotes.
bool ConfigLineAppends(std::wstring_view configLine);
// An exclusion is preset when its upper-cased name first occurs in the
// upper-cased line between two double quotes.
bool ConfigLineNamesExclusion(std::wstring_view configLine, std::wstring_view name);
// The registry file's path inside the package folder: the text from one
// character after "<regroot>" up to the next double quote; none when the
// line has no "<regroot>".
std::optional<std::wstring> RegistryFilePath(std::wstring_view configLine);

// The entry names of the [AvailableExclusions] section of the template's
// lines: each line that begins with a double quote names the text up to
// the next double quote; a line that begins with "[" ends the section.
std::vector<std::wstring> AvailableExclusions(const std::vector<std::wstring>& lines);
// The template's lines, 8-bit or UTF-16LE; none when it cannot be read.
std::optional<std::vector<std::wstring>> ReadTemplateLines(const tolmira::fs::PathText& path);

// A package or folder name that stays in its folder: not empty, no "..",
// no separator.
bool IsPlainName(std::wstring_view name);
// A relative path that stays below its folder: not empty, no "..", not
// rooted, no drive.
bool IsPathBelow(std::wstring_view path);

// Whether the file, its links followed, lies inside the folder.
bool LiesInside(const tolmira::fs::PathText& file, const tolmira::fs::PathText& folder);

// The folder the image's registry files are read from and written to: the
// local repository folder of the Install key when the MASTER path names
// this computer and that value is a local path, else the MASTER path; it
// ends with a backslash.
std::wstring ImageRepositoryFolder(std::wstring masterPath);

}  // namespace quillane::distribution
