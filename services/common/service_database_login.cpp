#include "services/common/service_database_login.h"

#include "platform/registry/registry.h"
#include "services/common/password_scrambler.h"
#include "services/common/service_config_names.h"

namespace registry = tolmira::registry;

namespace {

// Longer values are not believed.
constexpr DWORD kMaxSettingChars = 1024;

std::optional<std::wstring> read_setting(const wchar_t* name) {
  std::wstring value;
  if (registry::read_string(registry::HKEY_LOCAL_MACHINE, ServiceConfigNames[0], name, value,
                            kMaxSettingChars) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::wstring ServiceDatabaseUser() {
  const auto user = read_setting(kDatabaseUserValue);
  return user && !user->empty() ? *user : ServiceConfigNames[7];
}

std::optional<std::wstring> ServiceDatabasePassword() {
  const auto stored = read_setting(kDatabasePasswordValue);
  if (!stored) return std::wstring(ServiceConfigNames[8]);
  return UnscramblePasswordText(*stored);
}
