/*
 * Reads the shared database login from the service root key and falls back to the built-in
 * defaults. The password is unscrambled before it is returned.
 */
#include "services/common/service_database_login.h"

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "platform/registry/registry.h"

namespace registry = tolmira::registry;

namespace {

// Longer values are not believed.
constexpr DWORD kMaxSettingChars = 1024;

std::optional<std::wstring> read_setting(const wchar_t* name) {
  std::wstring value;
  // Any status other than success counts as a missing setting.
  if (registry::read_string(registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, name, value,
                            kMaxSettingChars) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::wstring ServiceDatabaseUser() {
  const auto user = read_setting(kDatabaseUserValue);
  return user && !user->empty() ? *user : config_names::kDefaultDatabaseUser;
}

std::optional<std::wstring> ServiceDatabasePassword() {
  const auto stored = read_setting(kDatabasePasswordValue);
  // Only a missing value takes the default. An empty stored value still goes to the unscrambler,
  // whose result decides between a password and nothing.
  if (!stored) return std::wstring(config_names::kDefaultDatabasePassword);
  return UnscramblePasswordText(*stored);
}
