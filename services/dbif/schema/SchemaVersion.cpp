#include "services/dbif/schema/SchemaVersion.h"

#include <charconv>
#include <string>

#include "platform/version/module_file.h"

std::filesystem::path UpgradeFilePath() {
  const std::optional<std::filesystem::path> program = tolmira::version::program_file();
  return program ? program->parent_path() / "dbupgrade.ini" : std::filesystem::path();
}

std::optional<double> VersionNumber(std::wstring_view text) {
  const std::size_t start = text.find_first_not_of(L" \t");
  if (start == std::wstring_view::npos) return std::nullopt;
  std::string number;
  bool point = false;
  for (const wchar_t c : text.substr(start)) {
    if (c == L'.' && !point) {
      point = true;
    } else if (c < L'0' || c > L'9') {
      break;
    }
    number += static_cast<char>(c);
  }
  if (number.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  if (number.front() == '.') number.insert(0, 1, '0');
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}
