#include "console/scope/open/ConsoleUser.h"

#include <cerrno>

#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/RegistrySettings.h"

ConsoleUserResult ReadConsoleUserName() {
  quillane::LoggedOnUser account;
  if (!quillane::GetLoggedOnUser(account)) return {{}, errno};
  std::wstring domain = account.logon_domain;
  std::wstring configured;
  if (quillane::RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey, kLogonDomainValue,
                               configured) &&
      !configured.empty()) {
    domain = configured;
  }
  return {domain + L"\\" + account.user, 0};
}
