/*
 * Reads a package file's [Version] keys and decides whether the wizard may accept the package.
 * ReadPackageFile first reads the file's lines, then the three keys, and runs its checks in a
 * fixed order, keeping only the first refusal. The [Script] check walks the lines section by
 * section. Inside the script section it splits each line into its two-letter command and its
 * quoted arguments, then splits those arguments into path components to look for ".." and for
 * other folders. PackageFileName and IsPlainPackageName are also used by the other wizard pages.
 */
#include "console/packages/PackageFileCheck.h"

#include <cwctype>

#include "console/util/files/IniSettings.h"
#include "console/util/files/PackageFile.h"
#include "console/util/text/NameChecks.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

constexpr std::wstring_view kVersion = L"Version";
constexpr std::wstring_view kImagesCategory = L"images";
// An image's file name keeps to 8 characters, a point and 3 more.
constexpr std::size_t kImageFileNameChars = 12;
constexpr std::wstring_view kRegRoot = L"<regroot>";

constexpr const wchar_t* kNoCategoryText =
    L"This package does not have a specified category.  Please contact your software vendor.";
constexpr const wchar_t* kImageNameTooLongText =
    L"Image package filenames cannot be longer than 8 characters with a 3 character extension.  Please edit the "
    L"package filename and folder name.";
constexpr const wchar_t* kInvalidPackageText =
    L"The file \"%s\" does not appear to be a valid Software Package.  Please make sure the path is correct and "
    L"contains the file extension .%s";
constexpr const wchar_t* kPackageExtension = L"tsp";
constexpr const wchar_t* kNameNotPlainText =
    L"The software package name \"%s\" of the file \"%s\" is not valid.  A package name cannot contain any of the "
    L"characters \\ / : * ? \" < > | ' or \"..\".  Please contact your software vendor.";
constexpr const wchar_t* kOutsideFolderText =
    L"The software package \"%s\" names a file outside its folder in the line\n%s\nPlease contact your software "
    L"vendor.";

// The return of GetIniString is not looked at; callers treat an empty result as a missing key.
std::wstring ReadVersionKey(const std::wstring& path, std::wstring_view key) {
  std::wstring value;
  GetIniString(path, kVersion, key, value);
  return value;
}

// The quoted arguments of a script line after its two-letter command.
std::vector<std::wstring> Arguments(std::wstring_view rest) {
  std::vector<std::wstring> arguments;
  // Quotes are paired left to right, so `SF "a\b.txt" "c"` gives `a\b.txt` and `c`, and text
  // between pairs is skipped. An unclosed last quote gives the rest of the line as its argument
  // and ends the loop.
  for (std::size_t open = rest.find(L'"'); open != std::wstring_view::npos;) {
    const std::size_t close = rest.find(L'"', open + 1);
    arguments.emplace_back(rest.substr(open + 1, close == std::wstring_view::npos ? close : close - open - 1));
    if (close == std::wstring_view::npos) break;
    open = rest.find(L'"', close + 1);
  }
  return arguments;
}

// The components of a path split at backslashes and slashes.
std::vector<std::wstring_view> Components(std::wstring_view path) {
  std::vector<std::wstring_view> parts;
  std::size_t start = 0;
  // The index runs one past the end so the last component is flushed. Empty components from
  // leading, trailing or doubled separators are dropped, so `\a//b\` gives `a` and `b`.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'\\' || path[i] == L'/') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Only a whole ".." component counts; a name such as "a..b" does not climb.
bool Climbs(std::wstring_view path) {
  for (std::wstring_view part : Components(path)) {
    if (part == L"..") return true;
  }
  return false;
}

bool StartsWithRegRoot(std::wstring_view argument) {
  return argument.size() >= kRegRoot.size() && tolmira::text::iequals(argument.substr(0, kRegRoot.size()), kRegRoot);
}

// An SF source lies in the package folder: no drive, no climbing, and
// either a bare name or a path below the folder.
bool SourceInsideFolder(std::wstring_view source, std::wstring_view folderName) {
  // After "<regroot>" any path is allowed as long as it does not climb, so "<regroot>\..\x" is
  // refused.
  if (StartsWithRegRoot(source)) return !Climbs(source.substr(kRegRoot.size()));
  // Any ':' refuses the source, as in a drive letter, and so does any ".." component.
  if (source.find(L':') != std::wstring_view::npos || Climbs(source)) return false;
  const std::vector<std::wstring_view> parts = Components(source);
  // With two or more components, the first must match the folder name without regard to case. For
  // folder "Office", "Office\setup.exe" passes, "Other\setup.exe" fails, and a bare "setup.exe"
  // passes.
  return parts.size() <= 1 || tolmira::text::iequals(parts.front(), folderName);
}

bool LineKeepsInside(std::wstring_view line, std::wstring_view folderName) {
  const std::size_t first = line.find_first_not_of(L" \t");
  // Blank lines, ';' comment lines and lines too short to hold a two-letter command are accepted.
  if (first == std::wstring_view::npos || line[first] == L';' || line.size() < first + 2) return true;
  const std::wstring_view command = line.substr(first, 2);
  const std::vector<std::wstring> arguments = Arguments(line.substr(first + 2));
  for (const std::wstring& argument : arguments) {
    // The "<regroot>" climb test applies to every argument of every command, not only to SF lines.
    if (StartsWithRegRoot(argument) && Climbs(std::wstring_view(argument).substr(kRegRoot.size()))) return false;
  }
  // Only the first argument of an SF line is taken as its source.
  if (tolmira::text::iequals(command, L"SF") && !arguments.empty()) {
    return SourceInsideFolder(arguments.front(), folderName);
  }
  return true;
}

}  // namespace

std::wstring PackageFileName(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return std::wstring(separator == std::wstring_view::npos ? path : path.substr(separator + 1));
}

bool IsPlainPackageName(std::wstring_view name) {
  if (!IsValidFileName(name) || !IsValidDbText(name)) return false;
  // Any ".." is refused, even inside a name such as "a..b", which is stricter than the component
  // test that Climbs uses for script paths.
  if (name.find(L"..") != std::wstring_view::npos) return false;
  if (std::iswspace(name.front()) || std::iswspace(name.back())) return false;
  for (const wchar_t c : name) {
    if (std::iswcntrl(c)) return false;
  }
  return true;
}

std::wstring ScriptLineOutsideFolder(const std::vector<std::wstring>& lines, std::wstring_view folderName) {
  bool inScript = false;
  for (const std::wstring& line : lines) {
    const std::wstring trimmed = tolmira::text::trim(line);
    // Every line that starts with '[' after trimming begins a new section. Only an exact match
    // with kScriptSection turns the script check on, so any later section turns it off.
    if (!trimmed.empty() && trimmed.front() == L'[') {
      inScript = trimmed == kScriptSection;
      continue;
    }
    // The line is returned untrimmed, so the refusal message shows it as it was written.
    if (inScript && !LineKeepsInside(line, folderName)) return line;
  }
  return {};
}

PackageFileReading ReadPackageFile(const std::wstring& path) {
  PackageFileReading reading;
  const auto invalid = [&path] { return tolmira::text::format(kInvalidPackageText, path, kPackageExtension); };
  // An unreadable file gets the generic invalid-package message and leaves every version field
  // empty.
  const auto lines = ReadTextLines(path);
  if (!lines) {
    reading.refusal = invalid();
    return reading;
  }
  PackageVersion& version = reading.version;
  version.name = ReadVersionKey(path, L"Number");
  version.description = ReadVersionKey(path, L"Description");
  version.category = ReadVersionKey(path, L"Category");
  const std::wstring fileName = PackageFileName(path);
  // Only the first failing check sets the refusal. A file with no Category is refused for that
  // reason even when its Number is empty too.
  if (version.category.empty()) {
    reading.refusal = kNoCategoryText;
  } else if (tolmira::text::to_lower(version.category) == kImagesCategory && fileName.size() > kImageFileNameChars) {
    reading.refusal = kImageNameTooLongText;
  } else if (version.name.empty()) {
    reading.refusal = invalid();
  } else if (!IsPlainPackageName(version.name)) {
    reading.refusal = tolmira::text::format(kNameNotPlainText, version.name, path);
  } else if (const std::wstring line = ScriptLineOutsideFolder(*lines, fileName.substr(0, fileName.size() - 4));
             !line.empty()) {
    reading.refusal = tolmira::text::format(kOutsideFolderText, version.name, line);
  }
  return reading;
}

}  // namespace quillane
