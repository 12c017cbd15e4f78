/*
 * Builds the console's version texts from a file's version record. ReadInfo reads the record of
 * the given file or, with none, of the module that holds this code. VersionText turns its file
 * version into text with one of two formatters, and ModuleString looks up a named string of the
 * record. A file with no path, a failed read or an empty result leaves the text empty and returns
 * false.
 */
#include "console/util/files/FileVersionText.h"

#include "platform/text/format.h"
#include "platform/version/module_file.h"

namespace quillane {
namespace {

using tolmira::version::VersionNumber;

std::optional<tolmira::version::VersionInfo> ReadInfo(const std::optional<std::filesystem::path>& file) {
  // With no file given the path of this module is used; if that cannot be found either, there is
  // no record.
  const auto path = file ? file : ThisModuleFile();
  if (!path) return std::nullopt;
  auto result = tolmira::version::read_version_info(*path);
  // Any status other than ok is treated like a file without a record.
  if (result.status != tolmira::version::VersionStatus::ok) return std::nullopt;
  return std::move(result.info);
}

bool VersionText(std::wstring& text, const std::optional<std::filesystem::path>& file,
                 std::wstring (*formatter)(const VersionNumber&)) {
  const auto info = ReadInfo(file);
  text = info ? formatter(info->file_version) : std::wstring();
  return !text.empty();
}

bool ModuleString(std::wstring& text, std::wstring_view name) {
  const auto info = ReadInfo(std::nullopt);
  // Looks the name up under one fixed string-table path; no record or no value gives an empty
  // text.
  const auto value = info ? info->query_value(L"\\StringFileInfo\\040904B0\\" + std::wstring(name)) : std::nullopt;
  text = value.value_or(L"");
  return !text.empty();
}

}  // namespace

std::wstring FormatFileVersion(const VersionNumber& version) {
  if (version.revision >= 1 && version.revision <= 27) {
    return tolmira::text::format(L"%d.%d%d%d", version.major, version.minor, version.build, version.revision);
  }
  return FormatFileVersionShort(version);
}

std::wstring FormatFileVersionShort(const VersionNumber& version) {
  return tolmira::text::format(L"%d.%d%d", version.major, version.minor, version.build);
}

std::optional<std::filesystem::path> ThisModuleFile() {
  // The address of this function identifies the module, so the file found is the one this code is
  // linked into.
  return tolmira::version::module_file(reinterpret_cast<const void*>(&ThisModuleFile));
}

bool GetFileVersionText(std::wstring& text, const std::optional<std::filesystem::path>& file) {
  return VersionText(text, file, FormatFileVersion);
}

bool GetFileVersionShort(std::wstring& text, const std::optional<std::filesystem::path>& file) {
  return VersionText(text, file, FormatFileVersionShort);
}

bool GetModuleLegalText(std::wstring& text) { return ModuleString(text, L"LegalCopyright"); }
bool GetModuleCompany(std::wstring& text) { return ModuleString(text, L"CompanyName"); }

}  // namespace quillane
