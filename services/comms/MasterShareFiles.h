#pragma once
// Files of the master repository share that the discovery and the management
// library exchange with the console and the management service.
#include <string>
#include <string_view>
#include <vector>

inline constexpr const wchar_t* kSelectedIPsFile = L"selectedips.txt";
inline constexpr const wchar_t* kIPRangesFile = L"ipranges.txt";
inline constexpr const wchar_t* kPreInitFile = L"PreInit.Txt";
inline constexpr const wchar_t* kExclusionFile = L"Exclusion.Txt";

// The share text of the remote-operations library, a backslash and the name;
// empty when no share is set.
std::wstring MasterShareFile(std::wstring_view name);

// The "MAC : IP" lines of the MGT clients, each ended by CR LF and cut to 99
// characters, as 8-bit text.
std::string MgtClientLines(const std::vector<std::wstring>& macs, const std::vector<std::wstring>& addresses);

// Writes the MGT clients of the database to the file, replacing it; nothing
// is written when there are none. False when the file cannot be written;
// `written` tells whether there were clients.
bool WriteMgtClientFile(long db, const std::wstring& path, bool& written);
