/*
 * Turns the text record held in an ELF file's .tolmira_version section into a VersionInfo.
 * read_version_info fetches the section through read_elf_section, maps its status onto
 * VersionStatus and hands the bytes to parse_version_record, which splits Name=Text lines and then
 * fills both numbers through VersionNumber::parse. query_value strips a VerQueryValue-style path
 * down to a name for string_value.
 */
#include "platform/version/version_info.h"

#include "platform/text/text.h"
#include "platform/version/elf_section.h"

namespace tolmira::version {

namespace {

constexpr std::string_view kSectionName = ".tolmira_version";
constexpr std::string_view kRecordHeader = "TolmiraVersionRecord 1\n";
constexpr std::size_t kMaxRecordBytes = 64 * 1024;
constexpr std::wstring_view kStringFileInfo = L"\\StringFileInfo\\";

std::optional<WORD> parse_part(std::wstring_view digits) {
  // Rejecting more than five digits first keeps value below 100000, so the DWORD cannot overflow;
  // the 0xFFFF check then turns away 65536 to 99999.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  DWORD value = 0;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<DWORD>(c - L'0');
  }
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<WORD>(value);
}

}  // namespace

std::optional<VersionNumber> VersionNumber::parse(std::wstring_view dotted) {
  WORD parts[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t dot = dotted.find(L'.');
    // A dot must follow parts 0 to 2 and none may follow part 3: "3.0.2" fails at i == 2 with no
    // dot, "3.0.2.0.1" at i == 3 with one.
    if ((dot == std::wstring_view::npos) != (i == 3)) return std::nullopt;
    const auto part = parse_part(dotted.substr(0, dot));
    if (!part) return std::nullopt;
    parts[i] = *part;
    dotted.remove_prefix(i == 3 ? dotted.size() : dot + 1);
  }
  return VersionNumber{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<std::wstring> VersionInfo::string_value(std::wstring_view name) const {
  for (const auto& [key, value] : strings) {
    // Returns the first matching entry; parse_version_record keeps names unique, so there is at
    // most one.
    if (text::iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::wstring> VersionInfo::query_value(std::wstring_view sub_block) const {
  if (sub_block.size() < kStringFileInfo.size() ||
      !text::iequals(sub_block.substr(0, kStringFileInfo.size()), kStringFileInfo)) {
    return std::nullopt;
  }
  sub_block.remove_prefix(kStringFileInfo.size());
  const std::size_t slash = sub_block.find(L'\\');
  // After the prefix comes the block name up to the next backslash; everything after it, further
  // backslashes included, is taken as the text name.
  if (slash == std::wstring_view::npos || !text::iequals(sub_block.substr(0, slash), kStringBlock)) {
    return std::nullopt;
  }
  return string_value(sub_block.substr(slash + 1));
}

std::optional<VersionInfo> parse_version_record(std::string_view record) {
  // Nothing after the first NUL counts, so trailing bytes in the section are ignored.
  record = record.substr(0, record.find('\0'));
  if (!record.starts_with(kRecordHeader)) return std::nullopt;
  record.remove_prefix(kRecordHeader.size());

  VersionInfo info;
  while (!record.empty()) {
    const std::size_t end = record.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = record.substr(0, end);
    record.remove_prefix(end + 1);
    const std::size_t equals = line.find('=');
    // equals == 0 means an empty name and npos means a line with no =; both are rejected, while an
    // empty value is allowed.
    if (equals == 0 || equals == std::string_view::npos) return std::nullopt;
    std::wstring name = text::widen(line.substr(0, equals));
    // Checked before adding, with case ignored, so FileVersion and fileversion cannot both appear.
    if (info.string_value(name)) return std::nullopt;
    info.strings.emplace_back(std::move(name), text::widen(line.substr(equals + 1)));
  }

  const auto file_text = info.string_value(L"FileVersion");
  const auto product_text = info.string_value(L"ProductVersion");
  // Both numbers are required; every other named text is optional.
  if (!file_text || !product_text) return std::nullopt;
  const auto file_version = VersionNumber::parse(*file_text);
  const auto product_version = VersionNumber::parse(*product_text);
  if (!file_version || !product_version) return std::nullopt;
  info.file_version = *file_version;
  info.product_version = *product_version;
  return info;
}

VersionResult read_version_info(const std::filesystem::path& file) {
  const ElfSection section = read_elf_section(file, kSectionName, kMaxRecordBytes);
  switch (section.status) {
    case ElfSectionStatus::cannot_open:
      return {VersionStatus::file_not_found, {}};
    case ElfSectionStatus::not_elf:
    case ElfSectionStatus::no_section:
      return {VersionStatus::not_available, {}};
    case ElfSectionStatus::damaged:
      return {VersionStatus::unreadable, {}};
    case ElfSectionStatus::found:
      break;
  }
  auto info = parse_version_record(section.bytes);
  // A section that exists but does not parse counts as a damaged record.
  if (!info) return {VersionStatus::unreadable, {}};
  return {VersionStatus::ok, std::move(*info)};
}

}  // namespace tolmira::version
