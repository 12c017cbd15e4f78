#include "terminal/agent/terminal/terminal_command.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>

#include "platform/text/arguments.h"
#include "platform/text/text.h"

namespace text = tolmira::text;

namespace {

// The most characters of a path on the terminal's system (its MAX_PATH,
// less the terminating NUL): no program has a longer one.
constexpr std::size_t kMaxPathCharacters = 259;

// Whether the text starts with a drive letter, a colon and a backslash.
bool StartsWithDrivePath(std::string_view text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && text[2] == '\\';
}

// The characters of UTF-8 text: its bytes but those that continue one.
std::size_t Characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::optional<std::filesystem::path> ProgramFile(const TerminalDisk& disk, std::string_view path) {
  const auto file = disk.ResolveExisting(path);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
  return file;
}

}  // namespace

std::optional<DiskProgram> FindDiskProgram(const TerminalDisk& disk, const std::string& commandLine) {
  const std::string_view line(commandLine);
  if (!line.empty() && line.front() == '"') {
    const std::size_t end = line.find('"', 1);
    const std::string_view path = line.substr(1, end - 1);  // to the end without a closing quote
    if (!StartsWithDrivePath(path) || Characters(path) > kMaxPathCharacters) return std::nullopt;
    const auto file = ProgramFile(disk, path);
    if (!file) return std::nullopt;
    return DiskProgram{*file, end == std::string_view::npos ? std::string() : std::string(line.substr(end + 1))};
  }
  if (!StartsWithDrivePath(line)) return std::nullopt;
  // The parts up to a blank, the shortest first, while they may be a path.
  std::size_t characters = 0;
  for (std::size_t begin = 0, end = line.find(' ');; begin = end, end = line.find(' ', end + 1)) {
    characters += Characters(line.substr(begin, end - begin));
    if (characters > kMaxPathCharacters) return std::nullopt;
    if (const auto file = ProgramFile(disk, line.substr(0, end))) {
      return DiskProgram{*file, end == std::string_view::npos ? std::string() : std::string(line.substr(end))};
    }
    if (end == std::string_view::npos) return std::nullopt;
  }
}

std::vector<std::string> DiskProgramWords(const DiskProgram& program) {
  std::vector<std::string> words{program.file.string()};
  for (const std::wstring& word : text::split_arguments(text::widen(program.arguments))) {
    words.push_back(text::narrow(word));
  }
  return words;
}

std::optional<std::vector<std::string>> TerminalCommand(const TerminalDisk& disk, const std::string& commandLine) {
  const std::string_view line(commandLine);
  if (!StartsWithDrivePath(line.substr(!line.empty() && line.front() == '"' ? 1 : 0))) {
    return std::vector<std::string>{"/bin/sh", "-c", commandLine};
  }
  const auto program = FindDiskProgram(disk, commandLine);
  if (!program) return std::nullopt;
  return DiskProgramWords(*program);
}
