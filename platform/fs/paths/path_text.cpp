/*
 * Builds PathText values from wide, UTF-8 or native input and classifies their text by its
 * characters alone. A native path is never Windows form, whatever its text holds.
 */
#include "platform/fs/paths/path_text.h"

#include "platform/text/text.h"

namespace tolmira::fs {

PathText::PathText(std::string_view utf8) : text_(text::widen(utf8)) {}

PathText::PathText(const std::filesystem::path& native)
    : text_(text::widen(native.native())), native_(native), is_native_(true) {}

bool PathText::is_windows_form() const { return !is_native_ && fs::is_windows_form(text_); }

bool PathText::is_bare_name() const {
  // Empty text is not a name, and neither is "C:" or "C:x", which name a drive.
  if (text_.empty() || has_drive(text_)) return false;
  for (wchar_t c : text_) {
    if (is_separator(c)) return false;
  }
  return true;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool has_drive(std::wstring_view text) {
  return text.size() >= 2 && text[1] == L':' &&
         ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z'));
}

bool is_windows_form(std::wstring_view text) {
  if (has_drive(text)) return true;
  if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) return true;
  return text.find(L'\\') != std::wstring_view::npos;
}

std::wstring join_path_text(std::wstring_view folder, std::wstring_view name) {
  std::wstring out(folder);
  // "C:\a" gets a backslash added and "/a" a slash; "C:\a\" or "/a/" get none, so a separator is
  // never doubled.
  if (!out.empty() && !is_separator(out.back())) out += is_windows_form(folder) ? L'\\' : L'/';
  out += name;
  return out;
}

}  // namespace tolmira::fs
