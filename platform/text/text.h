#pragma once
// Text conversions between the system's in-process text (wchar_t), the
// platform's 8-bit code page (UTF-8) and UTF-16 (ODBC's SQLWCHAR, UTF-16LE
// files). Invalid input is replaced with U+FFFD; nothing here throws.
#include <cstddef>
#include <string>
#include <string_view>

namespace tolmira::text {

inline constexpr char32_t kReplacement = 0xFFFD;

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

std::u16string to_utf16(std::wstring_view wide);
std::wstring from_utf16(std::u16string_view utf16);

// UTF-16LE bytes (no BOM) to and from in-process text; an odd trailing byte
// is replaced.
std::string to_utf16le_bytes(std::wstring_view wide);
std::wstring from_utf16le_bytes(std::string_view bytes);

// Case-insensitive comparison as Windows does it for names (simple case
// folding of each character).
bool iequals(std::wstring_view a, std::wstring_view b);
int icompare(std::wstring_view a, std::wstring_view b);
std::wstring to_upper(std::wstring_view s);
std::wstring to_lower(std::wstring_view s);

// White space trimmed at both ends (space, tab, CR, LF, VT, FF).
std::wstring trim(std::wstring_view s);
std::string trim(std::string_view s);

}  // namespace tolmira::text
