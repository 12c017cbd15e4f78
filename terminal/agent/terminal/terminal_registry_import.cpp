#include "terminal/agent/terminal/terminal_registry_import.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "terminal/agent/terminal/terminal_registry.h"

namespace reg = tolmira::registry;
namespace text = tolmira::text;

namespace {

// The logical lines of the file: CR LF or LF ends; a trailing backslash
// after a list of hexadecimal bytes joins the next line.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  // Whether the logical line being joined holds a list of hexadecimal
  // bytes: only such a list goes on over several lines. Known from its
  // first physical line, so that each line is looked at once.
  bool hexList = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (current.empty()) hexList = line.find("=hex") != std::string_view::npos;
    if (!line.empty() && line.back() == '\\' && hexList) {
      current += line.substr(0, line.size() - 1);
    } else {
      current += line;
      lines.push_back(std::move(current));
      current.clear();
    }
    start = end + 1;
  }
  return lines;
}

// A quoted text at `pos` with \\ and \" escapes; `pos` moves past it.
std::optional<std::string> QuotedText(const std::string& line, std::size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string value;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return value;
    }
    if (c == '\\' && pos + 1 < line.size()) c = line[++pos];
    value += c;
  }
  return std::nullopt;
}

std::optional<std::vector<BYTE>> HexBytes(std::string_view list) {
  std::vector<BYTE> bytes;
  std::string digits;
  for (char c : std::string(list) + ",") {
    if (c == ' ' || c == '\t') continue;
    if (c != ',') {
      if (!std::isxdigit(static_cast<unsigned char>(c)) || digits.size() == 2) return std::nullopt;
      digits += c;
      continue;
    }
    if (digits.empty()) continue;
    bytes.push_back(static_cast<BYTE>(std::stoul(digits, nullptr, 16)));
    digits.clear();
  }
  return bytes;
}

// Adds the value line's change to `changes`.
LONG SetValueLine(reg::ChangeSet& changes, const std::string& line) {
  std::size_t pos = 0;
  std::wstring name;
  if (line[0] == '@') {
    pos = 1;
  } else {
    const auto quoted = QuotedText(line, pos);
    if (!quoted) return ERROR_BAD_FORMAT;
    name = text::widen(*quoted);
  }
  if (pos >= line.size() || line[pos] != '=') return ERROR_BAD_FORMAT;
  const std::string data = line.substr(pos + 1);
  if (data == "-") {
    changes.delete_value(name);
    return ERROR_SUCCESS;
  }
  if (!data.empty() && data[0] == '"') {
    std::size_t at = 0;
    const auto value = QuotedText(data, at);
    if (!value || at != data.size()) return ERROR_BAD_FORMAT;
    changes.set_string(name, text::widen(*value));
    return ERROR_SUCCESS;
  }
  if (data.rfind("dword:", 0) == 0) {
    const std::string digits = data.substr(6);
    if (digits.size() != 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return ERROR_BAD_FORMAT;
    }
    changes.set_dword(name, static_cast<DWORD>(std::stoul(digits, nullptr, 16)));
    return ERROR_SUCCESS;
  }
  DWORD type = reg::REG_BINARY;
  std::size_t colon = std::string::npos;
  if (data.rfind("hex:", 0) == 0) {
    colon = 3;
  } else if (data.rfind("hex(", 0) == 0 && data.find("):") != std::string::npos) {
    const std::size_t close = data.find("):");
    const std::string number = data.substr(4, close - 4);
    if (number.empty() || number.size() > 1 || !std::isxdigit(static_cast<unsigned char>(number[0]))) {
      return ERROR_BAD_FORMAT;
    }
    type = static_cast<DWORD>(std::stoul(number, nullptr, 16));
    colon = close + 1;
  }
  if (colon == std::string::npos) return ERROR_BAD_FORMAT;
  auto bytes = HexBytes(std::string_view(data).substr(colon + 1));
  if (!bytes) return ERROR_BAD_FORMAT;
  changes.set_value(name, type, std::move(*bytes));
  return ERROR_SUCCESS;
}

}  // namespace

LONG ImportRegedit4(std::string_view fileText, bool currentUserOnly) {
  if (fileText.size() > kMaxRegistryFileSize) return kRegistryFileTooLarge;
  const std::vector<std::string> lines = LogicalLines(fileText);
  if (lines.empty() || text::trim(lines[0]) != "REGEDIT4") return ERROR_BAD_FORMAT;
  // The whole file is read into one change of the registry first, so that
  // a bad line anywhere leaves the registry as it was.
  reg::ChangeSet changes;
  bool inKey = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      inKey = false;
      if (line.back() != ']') return ERROR_BAD_FORMAT;
      const bool remove = line.size() > 2 && line[1] == '-';
      const std::wstring path = text::widen(line.substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2)));
      const auto split = SplitTerminalKeyPath(path);
      if (!split || split->subkey.empty()) return ERROR_BAD_FORMAT;
      if (currentUserOnly && split->root != reg::HKEY_CURRENT_USER) return ERROR_ACCESS_DENIED;
      if (remove) {
        changes.delete_tree(split->root, split->subkey);
      } else {
        changes.create_key(split->root, split->subkey);
        inKey = true;
      }
      continue;
    }
    if (!inKey) return ERROR_BAD_FORMAT;
    if (LONG set = SetValueLine(changes, line); set != ERROR_SUCCESS) return set;
  }
  return changes.apply();
}
