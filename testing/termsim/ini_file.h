#pragma once
// Just enough of an INI reader for the simulator to take its numbers from the
// same MGT.INI that the management code reads: [section] lines and
// key=value lines, names compared without regard to case, ';' comments.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tolmira::termsim {

class IniFile {
 public:
  // None when the file cannot be read.
  static std::optional<IniFile> load(const std::filesystem::path& path);
  static IniFile parse(std::string_view text);

  // The value, trimmed; none when the key is missing or holds the
  // missing-value sentinel "NoneNoneNone".
  std::optional<std::string> value(std::string_view section, std::string_view key) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;  // lower-case names
};

}  // namespace tolmira::termsim
