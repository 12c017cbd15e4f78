/*
 * Validates service configurations and stores them as values of a key below kServicesKey. A key
 * counts as a service only when it has a Type value. open reports a key without one as not
 * existing, create reuses such a key and refuses one that has it, and write sets Type last, so a
 * write that stops midway leaves a key that is still no service. read copies the values into a
 * fresh config and hands it over only when every required value was found.
 */
#include "platform/service/service_record.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tolmira::service::record {
namespace {

using registry::HKEY_LOCAL_MACHINE;

constexpr std::size_t kMaxNameChars = registry::kMaxKeyNameChars;
constexpr std::size_t kMaxDisplayNameChars = 256;
constexpr std::wstring_view kLocalSystem = L"LocalSystem";

bool has_control_character(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

std::wstring record_path(std::wstring_view name) {
  return std::wstring(kServicesKey) + L"\\" + std::wstring(name);
}

bool valid_type(DWORD type) {
  // The interactive flag is masked off, so an own-process or share-process type passes with or
  // without it.
  const DWORD process = type & ~SERVICE_INTERACTIVE_PROCESS;
  return process == SERVICE_WIN32_OWN_PROCESS || process == SERVICE_WIN32_SHARE_PROCESS;
}

bool valid_start(DWORD start) {
  return start == SERVICE_AUTO_START || start == SERVICE_DEMAND_START || start == SERVICE_DISABLED;
}

}  // namespace

LONG check_name(std::wstring_view name) {
  if (name.empty() || name.size() > kMaxNameChars || has_control_character(name) ||
      name.find_first_of(L"/\\") != std::wstring_view::npos) {
    return ERROR_INVALID_NAME;
  }
  return ERROR_SUCCESS;
}

LONG check_config(const ServiceConfig& config) {
  if (const LONG result = check_name(config.service_name); result != ERROR_SUCCESS) return result;
  // An empty display name is allowed; write then stores the service name in its place.
  const bool texts_ok = config.display_name.size() <= kMaxDisplayNameChars &&
                        !has_control_character(config.display_name) &&
                        !config.binary_path_name.empty() && !has_control_character(config.binary_path_name);
  const bool dependencies_ok =
      std::all_of(config.dependencies.begin(), config.dependencies.end(),
                  [](const std::wstring& name) { return check_name(name) == ERROR_SUCCESS; });
  if (!texts_ok || !dependencies_ok || !valid_type(config.service_type) || !valid_start(config.start_type) ||
      config.error_control > SERVICE_ERROR_CRITICAL) {
    return ERROR_INVALID_PARAMETER;
  }
  return ERROR_SUCCESS;
}

LONG open(std::wstring_view name, registry::REGSAM access, registry::Key& key) {
  if (const LONG result = check_name(name); result != ERROR_SUCCESS) return result;
  // KEY_QUERY_VALUE is added because the Type check below needs it, whatever access the caller
  // asked for.
  LONG result = key.open(HKEY_LOCAL_MACHINE, record_path(name), access | registry::KEY_QUERY_VALUE);
  DWORD type = 0;
  if (result == ERROR_SUCCESS) result = key.query_dword(L"Type", type);
  // A missing key and a key lacking Type both end here as ERROR_SERVICE_DOES_NOT_EXIST.
  if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SERVICE_DOES_NOT_EXIST;
  // On any failure the key is closed, so callers hold an open key only on success.
  if (result != ERROR_SUCCESS) key.close();
  return result;
}

LONG create(std::wstring_view name, registry::Key& key, bool& created) {
  DWORD disposition = 0;
  LONG result = key.create(HKEY_LOCAL_MACHINE, record_path(name), registry::REG_OPTION_NON_VOLATILE,
                           registry::KEY_ALL_ACCESS, &disposition);
  if (result != ERROR_SUCCESS) return result;
  // key.create also opens an existing key. The disposition tells the caller whether removing the
  // key on a later failure is right.
  created = disposition == registry::REG_CREATED_NEW_KEY;
  DWORD type = 0;
  result = key.query_dword(L"Type", type);
  if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  key.close();
  // A key with a Type value is an installed service; any other query error is passed on.
  return result == ERROR_SUCCESS ? ERROR_SERVICE_EXISTS : result;
}

LONG remove(std::wstring_view name) {
  registry::Key services;
  LONG result = services.open(HKEY_LOCAL_MACHINE, kServicesKey, registry::KEY_ALL_ACCESS);
  // delete_tree removes the service key together with everything below it.
  if (result == ERROR_SUCCESS) result = services.delete_tree(name);
  return result;
}

LONG write(registry::Key& key, const ServiceConfig& config) {
  const std::wstring& display_name = config.display_name.empty() ? config.service_name : config.display_name;
  LONG result = key.set_string(L"DisplayName", display_name);
  if (result == ERROR_SUCCESS) result = key.set_expand_string(L"ImagePath", config.binary_path_name);
  if (result == ERROR_SUCCESS) result = key.set_string(L"ObjectName", kLocalSystem);
  if (result == ERROR_SUCCESS) result = key.set_dword(L"ErrorControl", config.error_control);
  if (result == ERROR_SUCCESS) result = key.set_dword(L"Start", config.start_type);
  // DependOnService is written only for a non-empty list, and read treats its absence as no
  // dependencies.
  if (result == ERROR_SUCCESS && !config.dependencies.empty()) {
    result = key.set_multi_string(L"DependOnService", config.dependencies);
  }
  if (result == ERROR_SUCCESS) result = key.set_dword(L"Type", config.service_type);
  return result;
}

LONG read(const registry::Key& key, ServiceConfig& config) {
  ServiceConfig read_config;
  read_config.service_name = config.service_name;
  LONG result = key.query_dword(L"Type", read_config.service_type);
  if (result == ERROR_SUCCESS) result = key.query_dword(L"Start", read_config.start_type);
  if (result == ERROR_SUCCESS) result = key.query_dword(L"ErrorControl", read_config.error_control);
  if (result == ERROR_SUCCESS) result = key.query_string(L"ImagePath", read_config.binary_path_name);
  if (result == ERROR_SUCCESS) result = key.query_string(L"DisplayName", read_config.display_name);
  if (result == ERROR_SUCCESS) {
    result = key.query_multi_string(L"DependOnService", read_config.dependencies);
    if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
  }
  if (result == ERROR_SUCCESS) config = std::move(read_config);
  return result;
}

}  // namespace tolmira::service::record
