/*
 * Plain text checks and edits for the console's Windows-form paths and names: blank and
 * forbidden-character tests for file names and database texts, and an IPv4 check through the
 * socket library. Small helpers add or strip a trailing backslash, cut the name part from a path,
 * or wrap text in quotes.
 */
#include "console/util/text/NameChecks.h"

#include <arpa/inet.h>

#include "platform/text/text.h"

namespace quillane {
namespace {

// An empty text also counts as blank, since no non-space character is found.
bool IsBlank(std::wstring_view text) { return text.find_first_not_of(L' ') == std::wstring_view::npos; }

}  // namespace

bool IsValidFileName(std::wstring_view text) {
  return !IsBlank(text) && text.find_first_of(L"\"*/:<>?\\|") == std::wstring_view::npos;
}

bool IsValidDbText(std::wstring_view text) {
  return !IsBlank(text) && text.find_first_of(L"'|") == std::wstring_view::npos;
}

bool IsValidIPAddress(std::wstring_view text) {
  const std::string narrow = tolmira::text::narrow(text);
  in_addr address{};
  // An embedded NUL would cut the C string short, so such texts are rejected first. inet_pton
  // returns 1 only on success.
  if (narrow.find('\0') != std::string::npos || inet_pton(AF_INET, narrow.c_str(), &address) != 1) return false;
  char printed[INET_ADDRSTRLEN] = {};
  // Comparing with the printed form accepts only the exact text inet_ntop gives for that address.
  return inet_ntop(AF_INET, &address, printed, sizeof printed) != nullptr && narrow == printed;
}

bool IsUNCPath(std::wstring_view path) { return path.starts_with(L"\\\\"); }

void AddTrailingBackslash(std::wstring& path) {
  if (!path.ends_with(L'\\')) path += L'\\';
}

void RemoveTrailingBackslash(std::wstring& path) {
  if (path.ends_with(L'\\')) path.pop_back();
}

std::wstring GetFileNamePart(std::wstring_view path, bool with_extension) {
  const auto slash = path.rfind(L'\\');
  if (slash == std::wstring_view::npos) return {};
  std::wstring_view name = path.substr(slash + 1);
  if (!with_extension) {
    // Only the last point is cut, so 'b.c.tsp' keeps 'b.c'; a name without a point stays whole.
    if (const auto point = name.rfind(L'.'); point != std::wstring_view::npos) name = name.substr(0, point);
  }
  return std::wstring(name);
}

void QuoteString(std::wstring& text) { text = L'"' + text + L'"'; }

}  // namespace quillane
