#pragma once
// The upgrade file dbupgrade.ini, read with the private-profile rules.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class CUpgradeFile {
 public:
  explicit CUpgradeFile(std::filesystem::path path) : m_path(std::move(path)) {}

  // Why the file must not be used: it is not a regular file, its state
  // cannot be read, or others than its owner may write it (its statements
  // would run as written). Empty when it may be used; a missing file may,
  // and holds no keys.
  std::wstring Refusal() const;

  // The value of a key, whole; nothing when the key is missing or empty.
  std::optional<std::wstring> Read(std::wstring_view section, std::wstring_view key) const;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};
