// The syntax of one script line.

#include "services/ipclient/script/script_line_parser.h"

#include <cwctype>

#include "platform/text/text.h"
#include "protocol/agent/agent_packet.h"
#include "services/common/service_log.h"

namespace text = tolmira::text;

namespace {

// Compared case-insensitively at the start of an argument, so "<REGROOT>" matches too.
constexpr std::wstring_view kRegroot = L"<regroot>";

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool is_line_break(wchar_t c) { return c == L'\r' || c == L'\n'; }

// Either separator counts, so paths written with backslashes or slashes both work.
std::size_t last_separator(std::wstring_view path) { return path.find_last_of(L"\\/"); }

// The script's name without its extension in the requested form, or
// nothing when the script's extension does not allow "<regroot>".
bool regroot_text(std::wstring_view scriptPath, RegrootForm form, std::wstring& out) {
  const std::size_t separator = last_separator(scriptPath);
  const std::size_t dot = scriptPath.find_last_of(L'.');
  if (dot == std::wstring_view::npos || (separator != std::wstring_view::npos && dot < separator)) return false;
  const std::wstring_view extension = scriptPath.substr(dot);
  if (!text::iequals(extension, L".tsp") && !text::iequals(extension, L".scr")) return false;
  const std::size_t start = form == RegrootForm::wholePath || separator == std::wstring_view::npos ? 0 : separator + 1;
  const std::wstring_view name = scriptPath.substr(start, dot - start);
  // The name ends up in paths and INI lines on the terminal.
  if (name.find_first_of(L"\"\r\n") != std::wstring_view::npos) return false;
  out.assign(name);
  return true;
}

}  // namespace

RegrootForm RegrootFormFor(std::uint32_t protocolVersion) {
  // Only protocol version 2 gets the whole path; every other version gets the file name.
  return protocolVersion == kAgentProtocolVersion2 ? RegrootForm::wholePath : RegrootForm::fileName;
}

// Example with script "C:\p\app.scr" in fileName form: at ` "<regroot>\log.txt" "x"`, `out`
// becomes "app\log.txt" and the cursor stops before ` "x"`. Only a parsed argument moves the
// cursor.
int ParseArgument(const wchar_t*& cursor, std::wstring& out, std::wstring_view scriptPath, RegrootForm form) {
  out.clear();
  const wchar_t* p = cursor;
  while (*p != L'\0' && is_blank(*p)) ++p;
  if (*p == L'\0') return kArgumentAbsent;
  if (*p != L'"') {
    LogMessage(LogLevel::activity, L"Error In Script - Please Ensure Arguments Are Enclosed in \" (double quotes) ");
    return kArgumentNotQuoted;
  }
  ++p;
  const wchar_t* end = p;
  while (*end != L'\0' && *end != L'"' && !is_line_break(*end)) ++end;
  std::wstring_view argument(p, static_cast<std::size_t>(end - p));

  std::wstring value;
  if (argument.size() >= kRegroot.size() && text::iequals(argument.substr(0, kRegroot.size()), kRegroot)) {
    if (!regroot_text(scriptPath, form, value)) return kArgumentRegrootRefused;
    argument.remove_prefix(kRegroot.size());
  }
  // The limit counts the replacement plus the remaining text. An argument of "<regroot>" followed
  // by 1020 characters, with script name "app", gives 1023 and still passes.
  if (value.size() + argument.size() > kScriptArgumentMaxChars) return kArgumentTooLong;
  value.append(argument);
  out = std::move(value);
  // At the terminator the cursor stays on it, so the next call returns kArgumentAbsent.
  cursor = *end == L'\0' ? end : end + 1;
  return kArgumentParsed;
}

bool IsBlankScriptLine(const wchar_t* line) {
  if (line == nullptr) return true;
  while (*line != L'\0' && is_blank(*line)) ++line;
  return *line == L'\0';
}

// Up to two characters are taken, so a one-character line yields a one-character command. For `
// rb* "x"`, written is "rb", command is "RB", marked is true and afterMark is ` "x"`.
ScriptLineHead SplitScriptLine(const wchar_t* line) {
  ScriptLineHead head;
  if (line == nullptr) line = L"";
  while (*line != L'\0' && is_blank(*line)) ++line;
  std::size_t n = 0;
  while (n < 2 && line[n] != L'\0') ++n;
  head.written.assign(line, n);
  head.command = text::to_upper(head.written);
  head.afterCommand = line + n;
  head.marked = n == 2 && line[2] == L'*';
  head.afterMark = head.marked ? line + 3 : line + n;
  return head;
}

bool QuotesBalanced(const wchar_t* text) {
  std::size_t quotes = 0;
  // A null text counts zero quotes and so passes as balanced.
  for (; text != nullptr && *text != L'\0'; ++text) quotes += *text == L'"' ? 1 : 0;
  return quotes % 2 == 0;
}

// FormatLineError(L"Send File", 7, L"x") gives "On script Line  7 Send File failed: x". The
// prefix's own trailing blank and the format's blank make two.
std::wstring FormatLineError(std::wstring_view operation, int lineNumber, std::wstring_view failure) {
  const bool image = operation == L"Confirm Image";
  return text::format(image ? L"%s %d %s Failed: %s" : L"%s %d %s failed: %s", L"On script Line ", lineNumber,
                      operation, failure);
}

bool HasNoParentStep(std::wstring_view path) {
  std::size_t start = 0;
  // Using `<=` lets the last component, after the final separator, be checked too. "a\.." is
  // refused, but "a..b" and empty components between doubled separators pass.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = path.size();
    if (path.substr(start, end - start) == L"..") return false;
    start = end + 1;
  }
  return true;
}

bool MakeRepositoryRelative(std::wstring& path) {
  // Any ":" is refused before stripping, which rules out drive letters and other absolute forms.
  if (path.find(L':') != std::wstring::npos || !HasNoParentStep(path)) return false;
  // "\\pkg\a.reg" becomes "pkg\a.reg". A path made only of separators becomes empty.
  path.erase(0, path.find_first_not_of(L"\\/") == std::wstring::npos ? path.size() : path.find_first_not_of(L"\\/"));
  return true;
}

// Always joins with a backslash. For example, "C:\s\app.scr" with "f.reg" gives "C:\s\f.reg".
std::wstring ScriptFolderPath(std::wstring_view scriptPath, std::wstring_view relative) {
  const std::size_t separator = last_separator(scriptPath);
  if (separator == std::wstring_view::npos) return std::wstring(relative);
  std::wstring path(scriptPath.substr(0, separator));
  path += L'\\';
  path += relative;
  return path;
}
