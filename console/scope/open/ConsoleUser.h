#pragma once
// The console user: "DOMAIN\user" of the account the console runs under.
// The domain is the one configured in the product key (value "Logon
// Domain"), else this machine's name, whose name service keeps the accounts.
#include <string>
#include <string_view>

inline constexpr std::wstring_view kLogonDomainValue = L"Logon Domain";

// The name, or the system's error number (errno) when the account has no entry.
struct ConsoleUserResult {
  std::wstring name;
  int error = 0;
};

ConsoleUserResult ReadConsoleUserName();
