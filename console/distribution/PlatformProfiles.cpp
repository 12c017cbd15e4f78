/*
 * Decides whether a client's image number belongs to a platform type and reads the profiles file
 * again on each call. MatchesPlatformProfile upper-cases the number, then gathers the section's
 * numbered Prefix and Except keys through NumberedValues. ClientMatchesPlatform only finds the
 * base directory in the registry and builds the file's path.
 */
#include "console/distribution/PlatformProfiles.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "console/controls/MessageBoxes.h"
#include "console/distribution/DistributionIds.h"
#include "console/util/files/IniSettings.h"
#include "console/util/system/RegistrySettings.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kProfilesFile = L"\\PlatformProfiles.ini";

// The values of key1, key2, ... up to the first missing or empty one.
std::vector<std::wstring> NumberedValues(const tolmira::fs::PathText& profiles, std::wstring_view section,
                                         const std::wstring& key) {
  std::vector<std::wstring> values;
  for (int number = 1;; ++number) {
    std::wstring value;
    // A failed read and an empty value both end the list, so with Prefix1 and Prefix3 and no
    // Prefix2 only Prefix1 is used.
    if (!GetIniString(profiles, section, key + std::to_wstring(number), value) || value.empty()) return values;
    values.push_back(std::move(value));
  }
}

bool BeginsWithAny(const std::wstring& text, const std::vector<std::wstring>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&text](const std::wstring& prefix) { return text.starts_with(prefix); });
}

}  // namespace

bool MatchesPlatformProfile(const tolmira::fs::PathText& profiles, std::wstring_view platformType,
                            std::wstring imageNumber) {
  // Only the number is upper-cased, and starts_with compares exactly, so a prefix written in lower
  // case in the file never matches.
  std::transform(imageNumber.begin(), imageNumber.end(), imageNumber.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  if (!BeginsWithAny(imageNumber, NumberedValues(profiles, platformType, L"Prefix"))) return false;
  // An exception outranks every prefix. With Prefix1=WT and Except1=WT5, WT51 is no match and WT40
  // is a match.
  return !BeginsWithAny(imageNumber, NumberedValues(profiles, platformType, L"Except"));
}

bool ClientMatchesPlatform(std::wstring_view platformType, const std::wstring& imageNumber, QWidget* owner) {
  std::wstring baseDir;
  if (!RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, kProductKey, kBaseDir, baseDir)) {
    MsgBoxText(kRegistryReadText, owner, kBoxWarning);
    return false;
  }
  return MatchesPlatformProfile(baseDir + kProfilesFile, platformType, imageNumber);
}

}  // namespace quillane::distribution
