#include "terminal/agent/terminal/terminal_command.h"

#include <cctype>
#include <string_view>
#include <system_error>

#include "platform/text/arguments.h"
#include "platform/text/text.h"

namespace text = tolmira::text;

namespace {

// Whether the text starts with a drive letter, a colon and a backslash.
bool StartsWithDrivePath(std::string_view text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && text[2] == '\\';
}

std::optional<std::filesystem::path> ProgramFile(const TerminalDisk& disk, const std::string& path) {
  const auto file = disk.Resolve(path);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
  return file;
}

}  // namespace

std::optional<DiskProgram> FindDiskProgram(const TerminalDisk& disk, const std::string& commandLine) {
  if (!commandLine.empty() && commandLine.front() == '"') {
    const std::size_t end = commandLine.find('"', 1);
    const std::string path = commandLine.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    if (!StartsWithDrivePath(path)) return std::nullopt;
    const auto file = ProgramFile(disk, path);
    if (!file) return std::nullopt;
    return DiskProgram{*file, end == std::string::npos ? std::string() : commandLine.substr(end + 1)};
  }
  if (!StartsWithDrivePath(commandLine)) return std::nullopt;
  for (std::size_t end = commandLine.find(' ');; end = commandLine.find(' ', end + 1)) {
    if (const auto file = ProgramFile(disk, commandLine.substr(0, end))) {
      return DiskProgram{*file, end == std::string::npos ? std::string() : commandLine.substr(end)};
    }
    if (end == std::string::npos) return std::nullopt;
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
