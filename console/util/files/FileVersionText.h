#pragma once
// The console's version texts: "3.015" for version 3.0.1.5, "3.02" for
// 3.0.2.0, read from a file's version record (the snap-in's own by default).
#include <filesystem>
#include <optional>
#include <string>

#include "platform/version/version_info.h"

namespace quillane {

// "%d.%d%d%d" of major, minor, build, revision when the revision is 1..27,
// else "%d.%d%d" of major, minor, build.
std::wstring FormatFileVersion(const tolmira::version::VersionNumber& version);
// Always "%d.%d%d" of major, minor, build.
std::wstring FormatFileVersionShort(const tolmira::version::VersionNumber& version);

// The file that holds this code (the snap-in library once linked into it).
std::optional<std::filesystem::path> ThisModuleFile();

// Both give an empty text and false when the file has no version record.
// No file means this module.
bool GetFileVersionText(std::wstring& text, const std::optional<std::filesystem::path>& file = std::nullopt);
bool GetFileVersionShort(std::wstring& text, const std::optional<std::filesystem::path>& file = std::nullopt);
// LegalCopyright and CompanyName of this module's version record.
bool GetModuleLegalText(std::wstring& text);
bool GetModuleCompany(std::wstring& text);

}  // namespace quillane
