#include "terminal/agent/terminal/terminal_command.h"

#include <cctype>
#include <system_error>

namespace {

// Whether the text starts with a drive letter, a colon and a backslash.
bool StartsWithDrivePath(const std::string& text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && text[2] == '\\';
}

}  // namespace

std::optional<std::vector<std::string>> TerminalCommand(const TerminalDisk& disk, const std::string& commandLine) {
  const bool quoted = !commandLine.empty() && commandLine.front() == '"';
  const std::size_t start = quoted ? 1 : 0;
  const std::size_t end = commandLine.find(quoted ? '"' : ' ', start);
  const std::string program = commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!StartsWithDrivePath(program)) return std::vector<std::string>{"/bin/sh", "-c", commandLine};
  const auto file = disk.Resolve(program);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
  const std::string arguments =
      end == std::string::npos ? std::string() : commandLine.substr(end + (quoted ? 1 : 0));
  // The program is the shell's $0, so that its path needs no quoting.
  return std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\"" + arguments, file->string()};
}
