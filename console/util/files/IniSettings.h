#pragma once
// Private-profile reads and writes as the console makes them.
#include <string>
#include <string_view>

#include "platform/fs/paths/path_text.h"

namespace quillane {

// At most 519 characters, default ""; false when nothing was read.
bool GetIniString(const tolmira::fs::PathText& file, std::wstring_view section, std::wstring_view key,
                  std::wstring& text);
bool WriteIniString(const tolmira::fs::PathText& file, std::wstring_view section, std::wstring_view key,
                    std::wstring_view text);
// Default 0.
int GetIniInt(const tolmira::fs::PathText& file, std::wstring_view section, std::wstring_view key);

}  // namespace quillane
