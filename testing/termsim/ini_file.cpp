/*
 * Parses INI text into lower-cased section and key maps and answers lookups from them. load reads
 * the whole file and hands it to parse, and value looks names up lower-cased, so case never
 * matters.
 */
#include "testing/termsim/ini_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "testing/termsim/text_util.h"

namespace tolmira::termsim {

namespace {

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<IniFile> IniFile::load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

IniFile IniFile::parse(std::string_view text) {
  IniFile ini;
  std::string section;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Trimming also drops a trailing carriage return, so files with CRLF line ends parse alike.
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // "[Ports]" gives "ports". A '[' line without ']' is ignored and leaves the current section,
      // and keys before any section go under "".
      if (close != std::string_view::npos) section = lower(trim(line.substr(1, close - 1)));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // The first occurrence of a key wins, as with the platform's lookups.
    ini.sections_[section].emplace(lower(trim(line.substr(0, equals))), std::string(trim(line.substr(equals + 1))));
  }
  return ini;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(lower(section));
  if (s == sections_.end()) return std::nullopt;
  const auto k = s->second.find(lower(key));
  // The sentinel reads as missing, just like an absent key.
  if (k == s->second.end() || k->second == "NoneNoneNone") return std::nullopt;
  return k->second;
}

}  // namespace tolmira::termsim
