/*
 * Lists a folder in the way FindFirstFile does. The pattern is split into a folder and a
 * last-component wildcard, and the folder is mapped to a native path and read. Each name is tested
 * by matches_wildcard, whose glob does the '*' and '?' work. A matching entry is described from
 * stat, and the result is sorted by name without regard to case.
 */
#include "platform/fs/files/find_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/fs/errors.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/files/stat_info.h"
#include "platform/text/text.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

// Compares one character of each through text::iequals, so case folding matches the rest of the
// facility's name comparisons.
bool same_char(wchar_t a, wchar_t b) {
  return text::iequals(std::wstring_view(&a, 1), std::wstring_view(&b, 1));
}

// Plain '*'/'?' matching, iterative with backtracking to the last '*'.
bool glob(std::wstring_view name, std::wstring_view pattern) {
  // star is the pattern position of the last '*' seen, and resume is the name position that '*'
  // currently swallows up to. When a later mismatch happens, the '*' takes one more character and
  // matching restarts after it. Example: with "ab.c" against "*.c", the mismatches at 'a' and 'b'
  // move resume to 2, and then ".c" matches.
  std::size_t n = 0, p = 0;
  std::size_t star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || (pattern[p] != L'*' && same_char(pattern[p], name[n])))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// Splits the pattern text at its last separator into folder and pattern.
std::pair<PathText, std::wstring> split_pattern(const PathText& pattern) {
  if (pattern.is_native()) {
    return {PathText(pattern.native().parent_path()), text::widen(pattern.native().filename().native())};
  }
  const std::wstring& text = pattern.text();
  std::size_t cut = text.find_last_of(pattern.is_windows_form() ? L"\\/" : L"/");
  // A drive-prefixed text with no separator, such as "C:*.tsp", is cut after the colon, giving the
  // folder "C:" and the pattern "*.tsp".
  if (cut == std::wstring::npos && has_drive(text)) cut = 1;
  // A bare pattern such as "*.tsp" lists the current folder.
  if (cut == std::wstring::npos) return {PathText(stdfs::path(".")), text};
  const std::wstring folder = text.substr(0, cut + 1);
  return {PathText(folder), text.substr(cut + 1)};
}

DirEntry describe(const stdfs::path& path) {
  DirEntry entry;
  entry.name = text::widen(path.filename().native());
  struct stat st {};
  // stat follows a link to its target; for a dangling link, lstat describes the link itself. If
  // both fail, the entry keeps only its name and the default attributes.
  if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) return entry;
  entry.attributes = attributes_of(st);
  entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  entry.last_write = modification_time(st);
  return entry;
}

}  // namespace

bool matches_wildcard(std::wstring_view name, std::wstring_view pattern) {
  // These two patterns skip glob entirely, because every name matches them.
  if (pattern == L"*.*" || pattern == L"*") return true;
  if (!pattern.empty() && pattern.back() == L'.') {
    // For "name.", only names with no dot can match, and they are matched against the pattern
    // without its final dot.
    return name.find(L'.') == std::wstring_view::npos && glob(name, pattern.substr(0, pattern.size() - 1));
  }
  if (glob(name, pattern)) return true;
  // This lets "x.*" also match the bare "x" by retrying glob without the trailing ".*".
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*" &&
         glob(name, pattern.substr(0, pattern.size() - 2));
}

Result<std::vector<DirEntry>> find_files(const PathText& pattern) {
  const auto [folder_text, name_pattern] = split_pattern(pattern);
  const auto folder = map_path(folder_text);
  if (!folder) return Failure{folder.error()};
  std::error_code ec;
  stdfs::directory_iterator it(*folder, ec);
  if (ec) {
    // A missing folder, or a path through a file, is reported as ERROR_PATH_NOT_FOUND; other
    // errors go through error_from.
    return Failure{ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
                       ? ERROR_PATH_NOT_FOUND
                       : error_from(ec)};
  }
  std::vector<DirEntry> entries;
  // directory_iterator never yields "." or "..". An error during the walk ends the loop and fails
  // the whole listing rather than returning part of it.
  for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    const std::wstring name = text::widen(it->path().filename().native());
    if (matches_wildcard(name, name_pattern)) entries.push_back(describe(it->path()));
  }
  if (ec) return Failure{error_from(ec)};
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return text::icompare(a.name, b.name) < 0; });
  return entries;
}

}  // namespace tolmira::fs
