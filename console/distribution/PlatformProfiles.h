#pragma once
// The platform filter of the client page: <BaseDir>\PlatformProfiles.ini
// holds one section per platform type (the PlatformType of a package's
// [Version]) with the image-number prefixes that make a client of that
// platform (Prefix1, Prefix2, ...) and the exceptions among them (Except1,
// Except2, ...), each list numbered from 1 and ended by the first missing or
// empty key.
#include <string>
#include <string_view>

#include "platform/fs/paths/path_text.h"

class QWidget;

namespace quillane::distribution {

// Whether the client's image number (in upper case) begins with the first
// prefix of the section it begins with at all, and with none of the
// section's exceptions. No prefix that fits (also no section, no Prefix1,
// no file) is no match.
bool MatchesPlatformProfile(const tolmira::fs::PathText& profiles, std::wstring_view platformType,
                            std::wstring imageNumber);

// MatchesPlatformProfile on PlatformProfiles.ini of the base directory.
// Without BaseDir in the registry the warning "An error occurred while
// attempting to read the registry." and no match.
bool ClientMatchesPlatform(std::wstring_view platformType, const std::wstring& imageNumber, QWidget* owner);

}  // namespace quillane::distribution
