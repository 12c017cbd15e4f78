#pragma once
// File version information: the version record that each deliverable
// carries (see tolmira_version_info() in VersionInfo.cmake) and its reading
// back from the file, as GetFileVersionInfo and VerQueryValue do.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/win_types.h"

namespace tolmira::version {

// A four-part version "major.minor.build.revision", each part 0..65535.
struct VersionNumber {
  WORD major = 0;
  WORD minor = 0;
  WORD build = 0;
  WORD revision = 0;

  // The two halves of the fixed version information.
  DWORD most_significant() const { return DWORD{major} << 16 | minor; }
  DWORD least_significant() const { return DWORD{build} << 16 | revision; }

  static std::optional<VersionNumber> parse(std::wstring_view dotted);
  bool operator==(const VersionNumber&) const = default;
};

// The one string block of a record: U.S. English, Unicode.
inline constexpr std::wstring_view kStringBlock = L"040904B0";

struct VersionInfo {
  VersionNumber file_version;
  VersionNumber product_version;
  // Named texts in record order: FileVersion, ProductVersion, CompanyName,
  // FileDescription, ProductName, LegalCopyright, InternalName.
  std::vector<std::pair<std::wstring, std::wstring>> strings;

  // A named text (name compared without regard to case).
  std::optional<std::wstring> string_value(std::wstring_view name) const;
  // A VerQueryValue path to a text: "\StringFileInfo\040904B0\CompanyName".
  std::optional<std::wstring> query_value(std::wstring_view sub_block) const;
};

enum class VersionStatus {
  ok,
  file_not_found,  // the file cannot be opened for reading
  not_available,   // not an ELF file, or one without a version record
  unreadable,      // a damaged ELF file or version record
};

struct VersionResult {
  VersionStatus status = VersionStatus::not_available;
  VersionInfo info;  // filled when status is ok
};

VersionResult read_version_info(const std::filesystem::path& file);

// The record's text form, as tolmira_version_info() writes it:
//   "TolmiraVersionRecord 1" LF, then one "Name=Text" line per entry, each
//   ended by LF, the whole ended by NUL or by the end of the data.
// FileVersion and ProductVersion are required and give the numbers; names
// are unique and not empty. Nothing for any other text.
std::optional<VersionInfo> parse_version_record(std::string_view record);

}  // namespace tolmira::version
