// The writing half of the private-profile functions.
#include <algorithm>

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"
#include "platform/text/text.h"

namespace tolmira::profile {
namespace {

bool breaks_lines(std::wstring_view text) {
  // The view has an explicit length of 3 so that the NUL is one of the characters searched for; a
  // view built from the bare literal would end before it.
  return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) != std::wstring_view::npos;
}

bool valid_section(std::wstring_view section) {
  // A ']' in the name would end the written header early.
  return !breaks_lines(section) && section.find(L']') == std::wstring_view::npos;
}

// The trimmed name must be non-empty, must hold no '=' and must not start with '[' or ';';
// otherwise the written line would read back split at another '=', or as a header or a comment.
bool valid_key(std::wstring_view key) {
  const std::wstring name = text::trim(key);
  return !name.empty() && !breaks_lines(name) && name.find(L'=') == std::wstring::npos &&
         name.front() != L'[' && name.front() != L';';
}

bool valid_section_line(std::wstring_view line) {
  const std::wstring trimmed = text::trim(line);
  // Blank lines are allowed, but a line that starts with '[' after trimming would open another
  // section. Line breaks are checked on the untrimmed line, so leading and trailing ones are
  // caught too.
  return !breaks_lines(line) && (trimmed.empty() || trimmed.front() != L'[');
}

}  // namespace

LONG write_string(const fs::PathText& file, std::wstring_view section, std::wstring_view key,
                  std::wstring_view value, Encoding new_file, fs::Durability durability) {
  // All checks run before update, so a refused call leaves the file as it was; the value is
  // checked only for line breaks.
  if (!valid_section(section) || !valid_key(key) || breaks_lines(value)) return ERROR_INVALID_PARAMETER;
  return update(
      file, new_file, [&](IniDocument& document) { return document.set_value(section, key, value); }, durability);
}

LONG write_string(const fs::PathText& file, std::string_view section, std::string_view key,
                  std::string_view value, Encoding new_file) {
  return write_string(file, text::widen(section), text::widen(key), text::widen(value), new_file);
}

LONG delete_key(const fs::PathText& file, std::wstring_view section, std::wstring_view key) {
  // The encoding is used only when the file is missing, and the file is written only when
  // remove_key reports a change.
  return update(file, Encoding::Utf8, [&](IniDocument& document) { return document.remove_key(section, key); });
}

LONG delete_section(const fs::PathText& file, std::wstring_view section) {
  return update(file, Encoding::Utf8, [&](IniDocument& document) { return document.remove_section(section); });
}

LONG write_section(const fs::PathText& file, std::wstring_view section, const std::vector<std::wstring>& lines,
                   Encoding new_file) {
  if (!valid_section(section) || !std::all_of(lines.begin(), lines.end(), valid_section_line)) {
    return ERROR_INVALID_PARAMETER;
  }
  return update(file, new_file, [&](IniDocument& document) {
    document.replace_section(section, lines);
    // This always reports a change, so the file is rewritten, or created, even when the lines are
    // the same.
    return true;
  });
}

}  // namespace tolmira::profile
