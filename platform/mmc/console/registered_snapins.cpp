#include "platform/mmc/console/registered_snapins.h"

#include <string>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace tolmira::mmc::console {
namespace {

namespace registry = tolmira::registry;

constexpr const wchar_t* kSnapInsKey = L"Software\\Microsoft\\MMC\\SnapIns";

bool is_standalone_named(const registry::Key& snapins, const std::wstring& key_name, std::wstring_view name) {
  registry::Key snapin;
  if (snapin.open(snapins, key_name) != ERROR_SUCCESS) return false;
  std::wstring registered_name;
  if (snapin.query_string(L"NameString", registered_name) != ERROR_SUCCESS) return false;
  if (!tolmira::text::iequals(registered_name, name)) return false;
  registry::Key standalone;
  return standalone.open(snapin, L"StandAlone") == ERROR_SUCCESS;
}

}  // namespace

std::optional<CLSID> find_standalone_snapin(std::wstring_view name) {
  registry::Key snapins;
  if (snapins.open(registry::HKEY_LOCAL_MACHINE, kSnapInsKey) != ERROR_SUCCESS) return std::nullopt;
  std::wstring key_name;
  for (DWORD index = 0; snapins.enum_key(index, key_name) == ERROR_SUCCESS; ++index) {
    if (!is_standalone_named(snapins, key_name, name)) continue;
    if (auto clsid = tolmira::com::parse_guid(key_name)) return clsid;
  }
  return std::nullopt;
}

}  // namespace tolmira::mmc::console
