/*
 * Reads package files as lines and patches them. ReadTextLines splits the bytes at LF, drops a CR
 * before it and widens each line. The other routines search those lines for the [Script] section
 * and a line with a given prefix. ReplaceLineInFile builds the new line list with ReplacedLines
 * and writes it back with CR LF after every line, so a file with bare LF ends comes back with CR
 * LF. Read failures pass the error code on.
 */
#include "console/util/files/PackageFile.h"

#include <algorithm>

#include "platform/fs/files/file_content.h"
#include "platform/profile/profile.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

using tolmira::fs::Failure;

constexpr std::wstring_view kWhiteSpace = L" \t\r\n\v\f";

// Trailing whitespace is cut so a header such as "[Script]  " still matches; an all-blank line
// becomes empty.
std::wstring_view TrimRight(std::wstring_view text) {
  const auto end = text.find_last_not_of(kWhiteSpace);
  return end == std::wstring_view::npos ? std::wstring_view() : text.substr(0, end + 1);
}

std::string JoinWithCrLf(const std::vector<std::wstring>& lines) {
  std::string bytes;
  // Each line is narrowed back to bytes and ended with CR LF, the last one included.
  for (const auto& line : lines) bytes += tolmira::text::narrow(line) + "\r\n";
  return bytes;
}

}  // namespace

tolmira::fs::Result<std::vector<std::wstring>> ReadTextLines(const tolmira::fs::PathText& path) {
  const auto bytes = tolmira::fs::read_file(path);
  if (!bytes) return Failure{bytes.error()};
  std::vector<std::wstring> lines;
  std::string_view rest = *bytes;
  // A final LF adds no empty last line because the loop stops once nothing is left: "a\r\nb\n"
  // gives "a" and "b".
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(tolmira::text::widen(line));
  }
  return lines;
}

bool ReadTextFile(const tolmira::fs::PathText& path, std::wstring& text) {
  const auto lines = ReadTextLines(path);
  if (!lines) return false;
  // The text is rebuilt from the lines, so its line ends are CR LF whatever the file had.
  text = tolmira::text::widen(JoinWithCrLf(*lines));
  return true;
}

std::wstring PackageOS(const tolmira::fs::PathText& path, std::wstring_view default_os) {
  std::wstring os = tolmira::profile::read_string(path, L"Version", L"OS", L"", 520);
  // The [Version] OS is only the fallback; a CO line below [Script] overrides it.
  if (os.empty()) os = default_os;
  const auto lines = ReadTextLines(path);
  if (!lines) return os;
  auto line = std::find_if(lines->begin(), lines->end(),
                           [](const std::wstring& l) { return l.starts_with(kScriptSection); });
  if (line == lines->end()) return os;
  line = std::find_if(std::next(line), lines->end(), [](const std::wstring& l) { return l.starts_with(L"CO"); });
  if (line == lines->end()) return os;
  // After CO" the text starts at index 4, else at 3: "CO XP" gives "XP". A line too short for that
  // start gives the fallback OS, and one with a single character there gives that one character.
  const std::size_t start = line->size() > 3 && (*line)[3] == L'"' ? 4 : 3;
  return start < line->size() ? line->substr(start, 2) : os;
}

tolmira::fs::Result<std::wstring> ScriptLine(const tolmira::fs::PathText& path, std::wstring_view prefix) {
  const auto lines = ReadTextLines(path);
  if (!lines) return Failure{lines.error()};
  auto line = std::find_if(lines->begin(), lines->end(),
                           [](const std::wstring& l) { return TrimRight(l) == kScriptSection; });
  // A file without the section is not an error; the result is an empty string.
  if (line == lines->end()) return std::wstring();
  line = std::find_if(std::next(line), lines->end(),
                      [prefix](const std::wstring& l) { return l.starts_with(prefix); });
  return line == lines->end() ? std::wstring() : *line;
}

std::vector<std::wstring> ReplacedLines(const std::vector<std::wstring>& lines, std::wstring_view prefix,
                                        std::wstring_view new_line) {
  const auto found =
      std::find_if(lines.begin(), lines.end(), [prefix](const std::wstring& l) { return l.starts_with(prefix); });
  // Lines before the match are copied unchanged; the new line takes the match's place, or is
  // appended when nothing matches.
  std::vector<std::wstring> result(lines.begin(), found);
  result.emplace_back(new_line);
  if (found == lines.end()) return result;
  // After the replaced line, empty lines beyond the third in a row are dropped: five empty lines
  // in a row keep three, and a non-empty line resets the count.
  int empty_run = 0;
  for (auto line = std::next(found); line != lines.end(); ++line) {
    empty_run = line->empty() ? empty_run + 1 : 0;
    if (empty_run <= 3) result.push_back(*line);
  }
  return result;
}

LONG ReplaceLineInFile(const tolmira::fs::PathText& path, std::wstring_view prefix, std::wstring_view new_line) {
  const auto lines = ReadTextLines(path);
  if (!lines) return lines.error();
  return tolmira::fs::replace_file(path, JoinWithCrLf(ReplacedLines(*lines, prefix, new_line)));
}

}  // namespace quillane
