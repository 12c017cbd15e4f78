/*
 * Reads and writes private-profile values through the platform profile calls, with fixed defaults:
 * an empty string for texts and 0 for numbers.
 */
#include "console/util/files/IniSettings.h"

#include "platform/profile/profile.h"

namespace quillane {

namespace {
// Buffer size in characters passed to each string read.
constexpr std::size_t kIniBufferChars = 520;
}

bool GetIniString(const tolmira::fs::PathText& file, std::wstring_view section, std::wstring_view key,
                  std::wstring& text) {
  text = tolmira::profile::read_string(file, section, key, L"", kIniBufferChars);
  // An empty value and a key that is not there both return false, since the empty default makes
  // them look the same.
  return !text.empty();
}

bool WriteIniString(const tolmira::fs::PathText& file, std::wstring_view section, std::wstring_view key,
                    std::wstring_view text) {
  return tolmira::profile::write_string(file, section, key, text) == ERROR_SUCCESS;
}

int GetIniInt(const tolmira::fs::PathText& file, std::wstring_view section, std::wstring_view key) {
  return tolmira::profile::read_int(file, section, key, 0);
}

}  // namespace quillane
