/*
 * Parses the texts of a configurable image and decides where its files may go. The two
 * configuration-line tests compare an upper-cased copy of the line with upper-cased words, so case
 * never matters there; RegistryFilePath searches the line exactly as given. AvailableExclusions
 * works on the lines that ReadTemplateLines decodes from the template file. IsPlainName and
 * IsPathBelow check text only, while LiesInside resolves both paths on disk. ImageRepositoryFolder
 * chooses the folder the registry files use. The functions keep no shared state.
 */
#include "console/distribution/ImageRegistry.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/RegistrySettings.h"
#include "console/util/text/NameChecks.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/paths/path_map.h"
#include "platform/profile/ini_encoding.h"

namespace quillane::distribution {
namespace {

// RegistryFilePath matches this marker case-sensitively, unlike the two words below, which are
// compared against an upper-cased line.
constexpr std::wstring_view kRegRoot = L"<regroot>";
constexpr std::wstring_view kQuotedPryxConfig = L"\"PRYXCONFIG\"";
constexpr std::wstring_view kAppendWord = L"APPEND";
constexpr std::wstring_view kExclusionSection = L"[AvailableExclusions]";
constexpr std::wstring_view kSeparators = L"\\/";

// Converts one code unit at a time with towupper, under the current C locale, so the length never
// changes. Callers rely on this to use name.size() on the upper-cased text.
std::wstring UpperCase(std::wstring_view text) {
  std::wstring upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  return upper;
}

}  // namespace

bool ConfigLineAppends(std::wstring_view configLine) {
  const std::wstring line = UpperCase(configLine);
  const std::size_t at = line.find(kAppendWord);
  // The quoted word and one more character must fit before APPEND, which also keeps the substr
  // start from going below zero. For example, in SF "PRYXCONFIG" APPEND the word APPEND is at 16,
  // and 16-1-12 = 3 is where the quoted word begins. Only the first APPEND is tested.
  if (at == std::wstring::npos || at < kQuotedPryxConfig.size() + 1) return false;
  return std::wstring_view(line).substr(at - 1 - kQuotedPryxConfig.size(), kQuotedPryxConfig.size()) ==
         kQuotedPryxConfig;
}

bool ConfigLineNamesExclusion(std::wstring_view configLine, std::wstring_view name) {
  if (name.empty()) return false;
  const std::wstring line = UpperCase(configLine);
  const std::size_t at = line.find(UpperCase(name));
  // An index of 0 leaves no room for an opening quote, and a name that reaches the line's end
  // leaves none for a closing one. Both checks also keep the two reads below in range. Only the
  // first occurrence is tried: with name NET, the line NETWORK "NET" stops at the match at 0 and
  // fails.
  if (at == std::wstring::npos || at == 0 || at + name.size() >= line.size()) return false;
  return line[at - 1] == L'"' && line[at + name.size()] == L'"';
}

std::optional<std::wstring> RegistryFilePath(std::wstring_view configLine) {
  const std::size_t root = configLine.find(kRegRoot);
  if (root == std::wstring_view::npos) return std::nullopt;
  // Skips the one character after the marker. For "<regroot>\img\a.reg" the marker is at 1, so
  // start is 11 and the result is img\a.reg. The min keeps start in range when the marker ends the
  // line, which gives an empty path.
  const std::size_t start = std::min(root + kRegRoot.size() + 1, configLine.size());
  const std::size_t end = configLine.find(L'"', start);
  // With no closing quote, npos makes substr take the rest of the line.
  return std::wstring(configLine.substr(start, end == std::wstring_view::npos ? end : end - start));
}

std::vector<std::wstring> AvailableExclusions(const std::vector<std::wstring>& lines) {
  std::vector<std::wstring> names;
  // Only the first header line is used. It is a prefix test, so text after the closing bracket is
  // allowed.
  auto line = std::find_if(lines.begin(), lines.end(),
                           [](const std::wstring& text) { return text.starts_with(kExclusionSection); });
  if (line == lines.end()) return names;
  // The loop starts after the header. A section with no entries gives an empty list, the same as a
  // template without the section.
  for (++line; line != lines.end() && !line->starts_with(L'['); ++line) {
    // Blank lines, comments and any line that does not open with a quote are skipped.
    if (!line->starts_with(L'"')) continue;
    const std::size_t end = line->find(L'"', 1);
    // "Printer" = 1 gives Printer. A line with only an opening quote gives the rest of the line.
    names.push_back(line->substr(1, end == std::wstring::npos ? end : end - 1));
  }
  return names;
}

// split_lines reports the file's encoding once, and every line's content is decoded with it. A
// failed read returns no value instead of a list.
std::optional<std::vector<std::wstring>> ReadTemplateLines(const tolmira::fs::PathText& path) {
  const auto bytes = tolmira::fs::read_file(path);
  if (!bytes) return std::nullopt;
  const tolmira::profile::RawFile file = tolmira::profile::split_lines(*bytes);
  std::vector<std::wstring> lines;
  for (const tolmira::profile::RawLine& line : file.lines) {
    lines.push_back(tolmira::profile::decode_line(file.encoding, line.content));
  }
  return lines;
}

bool IsPlainName(std::wstring_view name) {
  // A ".." anywhere is rejected, even inside a name such as a..b, and both slash kinds count as
  // separators.
  return !name.empty() && name.find(L"..") == std::wstring_view::npos &&
         name.find_first_of(kSeparators) == std::wstring_view::npos;
}

bool IsPathBelow(std::wstring_view path) {
  // Separators may appear inside the path but not first, and a colon anywhere is rejected. So
  // sub\a.reg passes, while \a.reg and C:a.reg fail.
  return !path.empty() && path.find(L"..") == std::wstring_view::npos &&
         kSeparators.find(path.front()) == std::wstring_view::npos && path.find(L':') == std::wstring_view::npos;
}

bool LiesInside(const tolmira::fs::PathText& file, const tolmira::fs::PathText& folder) {
  const auto mappedFile = tolmira::fs::map_path(file);
  const auto mappedFolder = tolmira::fs::map_path(folder);
  if (!mappedFile || !mappedFolder) return false;
  std::error_code error;
  // weakly_canonical resolves links and dot segments in the part that exists, so a link that
  // points out of the folder is judged by its target. Any mapping or resolving error counts as
  // outside.
  const std::filesystem::path inner = std::filesystem::weakly_canonical(*mappedFile, error);
  if (error) return false;
  const std::filesystem::path outer = std::filesystem::weakly_canonical(*mappedFolder, error);
  if (error) return false;
  // Every element of the folder must lead the file's path, and the file needs at least one element
  // more, so the folder itself is not inside itself.
  const auto [outerEnd, innerRest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return outerEnd == outer.end() && innerRest != inner.end();
}

std::wstring ImageRepositoryFolder(std::wstring masterPath) {
  AddTrailingBackslash(masterPath);
  // Takes the machine from the text after the first two characters. For example, \\SRV\rep becomes
  // \\SRV\rep\, the next backslash is at 5, and the machine is SRV. The name comparison below is
  // case-sensitive.
  const std::size_t machineEnd = masterPath.find(L'\\', 2);
  const std::wstring machine = masterPath.substr(2, machineEnd == std::wstring::npos ? machineEnd : machineEnd - 2);
  std::wstring computer;
  std::wstring local;
  // Each condition must hold in turn, and the registry value must look like X:\... A failure at
  // any step falls back to the MASTER path.
  if (GetLocalComputerName(computer) && machine == computer &&
      RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, kInstallKey, kSoftwareRepositoryDirectory, local) &&
      local.size() >= 3 && local.substr(1, 2) == L":\\") {
    AddTrailingBackslash(local);
    return local;
  }
  return masterPath;
}

}  // namespace quillane::distribution
