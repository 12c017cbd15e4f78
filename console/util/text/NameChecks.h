#pragma once
// Checks of texts that end up in file names or SQL, IPv4 address texts, and
// the small path-text helpers of the console (Windows-form paths).
#include <string>
#include <string_view>

namespace quillane {

// False for an empty text, spaces only, or any of " * / : < > ? \ |.
bool IsValidFileName(std::wstring_view text);
// False for an empty text, spaces only, or a single quote or '|'.
bool IsValidDbText(std::wstring_view text);
// Four decimal numbers 0..255 joined by points, exactly as printed back.
bool IsValidIPAddress(std::wstring_view text);
// The path begins with two backslashes.
bool IsUNCPath(std::wstring_view path);
void AddTrailingBackslash(std::wstring& path);
void RemoveTrailingBackslash(std::wstring& path);
// The part after the last backslash, without its extension unless asked; a
// path without a backslash gives an empty name.
std::wstring GetFileNamePart(std::wstring_view path, bool with_extension);
// Puts a double quote before and after the text.
void QuoteString(std::wstring& text);

}  // namespace quillane
