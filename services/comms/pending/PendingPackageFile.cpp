/*
 * Reads the [Version] and [Script] sections of a package file and derives from its path the names
 * an image job needs. These are the package folder and name, the names built from the MAC, the
 * boot name, and the PXE batch text and location. Paths are split on both backslash and slash, and
 * an extension is looked for only in the last component, so a dot in a folder name is never taken
 * for one.
 */
#include "services/comms/pending/PendingPackageFile.h"

#include "common/section_reader.h"
#include "common/service_config_names.h"
#include "platform/profile/profile.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {
// Boot names longer than this are cut, not refused.
constexpr std::size_t kMaxBootNameChars = 128;

// The position of the extension's dot in the last component, or npos.
std::size_t ExtensionDot(std::wstring_view path) {
  const std::size_t dot = path.find_last_of(L'.');
  const std::size_t separator = path.find_last_of(L"\\/");
  if (dot == std::wstring_view::npos) return dot;
  // A dot before the last separator belongs to a folder: for "C:\pkg.v2\run" the dot is at 6 and
  // the separator at 9, so the path has no extension.
  if (separator != std::wstring_view::npos && dot < separator) return std::wstring_view::npos;
  return dot;
}
}  // namespace

std::wstring ReadVersionKey(std::wstring_view path, std::wstring_view key, std::size_t capacity,
                            std::wstring_view fallback) {
  return tolmira::profile::read_string(path, config_names::kVersionSection, key, fallback, capacity);
}

int CountScriptLines(std::wstring_view path) {
  CSectionReader reader;
  reader.Read(path, L"Script");
  return reader.GetCount();
}

bool IsScriptPath(std::wstring_view path) {
  const std::size_t dot = ExtensionDot(path);
  return dot != std::wstring_view::npos && tolmira::text::iequals(path.substr(dot), L".scr");
}

std::wstring PackageFolder(std::wstring_view path) {
  const std::size_t dot = ExtensionDot(path);
  // For "D:\pkgs\Office.tsp" this gives "D:\pkgs\Office"; a path with no extension is returned
  // whole.
  return std::wstring(dot == std::wstring_view::npos ? path : path.substr(0, dot));
}

std::wstring PackageNameOfPath(std::wstring_view path) {
  const std::wstring folder = PackageFolder(path);
  const std::size_t separator = folder.find_last_of(L"\\/");
  return separator == std::wstring::npos ? folder : folder.substr(separator + 1);
}

std::wstring LastMacDigits(std::wstring_view mac) {
  // A text of eight characters or fewer is returned whole.
  return std::wstring(mac.size() > 8 ? mac.substr(mac.size() - 8) : mac);
}

std::wstring WithoutTrailingBackslashes(std::wstring_view path) {
  while (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  return std::wstring(path);
}

std::wstring BootNameFor(std::wstring_view bootFloppy, std::wstring_view repositoryName, int repositoryId) {
  // A repository named MASTER, in any case, keeps the plain BootFloppy value; for example, "winpe"
  // with id 7 on any other repository gives "winpe_7".
  std::wstring name = tolmira::text::iequals(repositoryName, L"MASTER")
                          ? std::wstring(bootFloppy)
                          : tolmira::text::format(L"%s_%d", bootFloppy, repositoryId);
  if (name.size() > kMaxBootNameChars) name.resize(kMaxBootNameChars);
  return name;
}

std::string PxeBatchContent(std::wstring_view packageName, std::wstring_view imageFile, std::wstring_view command,
                            std::wstring_view macDigits) {
  std::wstring text;
  text += L"set fileloc=x:\\" + std::wstring(packageName) + L"\r\n";
  text += L"set filename=" + std::wstring(imageFile) + L"\r\n";
  text += L"set imagewrite=x:\\tools\\docpmap.exe /bw /f:%fileloc%\\%filename%\r\n";
  text += L"set imageread=x:\\tools\\docpmap.exe /br /f:%fileloc%\\%filename%\r\n";
  // The command's output is appended to a log for each client, named after its last MAC digits.
  text += L"call " + std::wstring(command) + L" >> x:\\pxelogs\\" + std::wstring(macDigits) + L".txt \r\n";
  // The text is built wide and then narrowed; the byte limit for the batch file applies to this
  // narrowed result.
  return tolmira::text::narrow(text);
}

std::wstring PxeBatchPath(std::wstring_view repositoryPath, std::wstring_view mac) {
  // For "D:\rep\\" and MAC "00A0C9123456" this gives "D:\rep\pxe\C9123456.bat".
  return WithoutTrailingBackslashes(repositoryPath) + L"\\pxe\\" + LastMacDigits(mac) + L".bat";
}
