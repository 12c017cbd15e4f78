#pragma once
// The console's registry settings: the product key below HKEY_LOCAL_MACHINE,
// its subkeys and the names of the values the console reads and writes, and
// the small readers and writers every dialog uses for them.
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

namespace quillane {

inline constexpr std::wstring_view kProductKey = L"SOFTWARE\\Tolmira";
inline constexpr std::wstring_view kWarningsKey = L"SOFTWARE\\Tolmira\\Warnings";
inline constexpr std::wstring_view kInstallKey = L"SOFTWARE\\Tolmira\\Install";

// Values of the product key.
inline constexpr std::wstring_view kVNCPath = L"VNCPath";
inline constexpr std::wstring_view kLastDBWizDir = L"LastDBWizDir";
inline constexpr std::wstring_view kLastExportDir = L"LastExportDir";
inline constexpr std::wstring_view kLastSWPkgDir = L"LastSWPkgDir";
inline constexpr std::wstring_view kBaseDir = L"BaseDir";
inline constexpr std::wstring_view kSWPkgTimeout = L"SWPkgTimeout";
inline constexpr std::wstring_view kHelpFilePath = L"HelpFilePath";

// Values of the Warnings key: 0 = do not show the message again.
inline constexpr std::wstring_view kWarnWOLDelay = L"WOL 2 Min Delay";
inline constexpr std::wstring_view kWarnSimultaneousUpdates = L"Simultaneous Updates";

// Values of the Install key.
inline constexpr std::wstring_view kSoftwareRepositoryDirectory = L"Software Repository Directory";
inline constexpr std::wstring_view kSQLServerName = L"SQL Server Name";

// The package wait of SWPkgTimeout, in seconds: 60 when missing, at least 30.
inline constexpr DWORD kDefaultSWPkgTimeout = 60;
DWORD EffectiveSWPkgTimeout(bool stored, DWORD value);

// Longest string value read, in characters, counting the terminator.
inline constexpr DWORD kMaxRegStringChars = 260;

using tolmira::registry::Root;

// Reads a string value of at most 259 characters; `out` is changed only on
// success.
bool RegQueryString(Root root, std::wstring_view subkey, std::wstring_view name, std::wstring& out);
// Stores a string value in an existing key (the key is not created).
bool RegSetString(Root root, std::wstring_view subkey, std::wstring_view name, std::wstring_view text);
// Reads a DWORD value; `out` is changed only on success.
bool RegQueryDword(Root root, std::wstring_view subkey, std::wstring_view name, DWORD& out);
// Stores a DWORD value, creating the key when it is missing.
bool RegSetDword(Root root, std::wstring_view subkey, std::wstring_view name, DWORD value);

}  // namespace quillane
