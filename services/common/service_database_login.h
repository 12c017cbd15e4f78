#pragma once
// The database login that the service host, the PXE proxy and the client
// communications share. It is a setting: two values under the key
// config_names::kServiceRootKey of HKEY_LOCAL_MACHINE, whose defaults are
// config_names::kDefaultDatabaseUser (user) and
// config_names::kDefaultDatabasePassword (password). The password value
// holds the stored (scrambled) form, never the plain text. Neither is ever
// logged.
#include <optional>
#include <string>

inline constexpr const wchar_t* kDatabaseUserValue = L"Database User";
inline constexpr const wchar_t* kDatabasePasswordValue = L"Database Password";

// The user: the REG_SZ value, or the default when it is missing or empty.
std::wstring ServiceDatabaseUser();

// The plain password: the unscrambled REG_SZ value, or the default when the
// value is missing. Nothing when the stored text is not a scrambled password.
std::optional<std::wstring> ServiceDatabasePassword();
