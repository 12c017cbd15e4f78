#pragma once
// A path as a caller hands it over: Windows-form text from data (C:\dir\f,
// \\server\share\dir), POSIX text, or a std::filesystem::path of this
// machine. Text helpers only: nothing here maps a path or touches the disk,
// so that paths meant for a terminal can be handled here without being
// mapped.
#include <filesystem>
#include <string>
#include <string_view>

namespace tolmira::fs {

class PathText {
 public:
  PathText(std::wstring_view text) : text_(text) {}
  PathText(const std::wstring& text) : text_(text) {}
  PathText(const wchar_t* text) : text_(text ? text : L"") {}
  PathText(std::string_view utf8);
  PathText(const std::string& utf8) : PathText(std::string_view(utf8)) {}
  PathText(const char* utf8) : PathText(std::string_view(utf8 ? utf8 : "")) {}
  // A path of this machine: taken exactly as it is, never mapped.
  PathText(const std::filesystem::path& native);

  // The text as given (a native path converted for display).
  const std::wstring& text() const { return text_; }
  bool is_native() const { return is_native_; }
  const std::filesystem::path& native() const { return native_; }

  // Windows form: a drive ("C:"), two leading separators (UNC) or any
  // backslash. Everything else is a POSIX path.
  bool is_windows_form() const;

  // A file name with no folder and no drive, such as "MGTLog.ini".
  bool is_bare_name() const;

 private:
  std::wstring text_;
  std::filesystem::path native_;
  bool is_native_ = false;
};

bool is_separator(wchar_t c);
bool has_drive(std::wstring_view text);
bool is_windows_form(std::wstring_view text);

// The folder text joined with a name, with the folder's own separator (a
// backslash for a Windows-form folder) and never a doubled one.
std::wstring join_path_text(std::wstring_view folder, std::wstring_view name);

}  // namespace tolmira::fs
