/*
 * Reads a profile value of at most 259 characters and strips its quotes: one leading quote, and
 * everything from the last quote on. So "C:\App" becomes C:\App, while a value with no quotes is
 * returned whole.
 */
#include "services/ipclient/remote/quoted_profile.h"

#include "platform/profile/profile.h"

namespace {

constexpr std::size_t kValueChars = 260;

}  // namespace

std::wstring ReadQuotedProfileString(std::wstring_view file, std::wstring_view section, std::wstring_view key) {
  std::wstring value =
      tolmira::profile::read_string(tolmira::fs::PathText(file), section, key, L"", kValueChars);
  if (!value.empty() && value.front() == L'"') value.erase(0, 1);
  if (const std::size_t quote = value.rfind(L'"'); quote != std::wstring::npos) value.erase(quote);
  return value;
}
