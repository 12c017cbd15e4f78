#pragma once
// INI reads of REGEDIT4 exports, whose values stand in double quotes.

#include <string>
#include <string_view>

// The value of `key` in `section` of the server's `file` with a leading
// double quote and everything from the last double quote on removed, at
// most 259 characters; empty when the key is missing.
std::wstring ReadQuotedProfileString(std::wstring_view file, std::wstring_view section, std::wstring_view key);
