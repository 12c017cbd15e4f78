/*
 * Checks snap-in class ids against the subkeys of the machine's MMC SnapIns registry key. A class
 * is accepted when some subkey's name parses to its id. Reading a snap-in console file applies
 * that check after the file decodes. Finding a standalone snap-in matches the registered
 * NameString and requires a StandAlone subkey. Every call enumerates the key again.
 */
#include "platform/mmc/console/registered_snapins.h"

#include <string>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace tolmira::mmc::console {
namespace {

namespace registry = tolmira::registry;

constexpr const wchar_t* kSnapInsKey = L"Software\\Microsoft\\MMC\\SnapIns";

// A key that cannot be opened or has no NameString does not match. The name is compared without
// regard to case, and the StandAlone subkey only has to exist.
bool is_standalone_named(const registry::Key& snapins, const std::wstring& key_name, std::wstring_view name) {
  registry::Key snapin;
  if (snapin.open(snapins, key_name) != ERROR_SUCCESS) return false;
  std::wstring registered_name;
  if (snapin.query_string(L"NameString", registered_name) != ERROR_SUCCESS) return false;
  if (!tolmira::text::iequals(registered_name, name)) return false;
  registry::Key standalone;
  return standalone.open(snapin, L"StandAlone") == ERROR_SUCCESS;
}

bool is_snapin_key(const std::wstring& key_name, const CLSID& clsid) {
  const auto named = tolmira::com::parse_guid(key_name);
  // A key name that does not parse never matches.
  return named && *named == clsid;
}

}  // namespace

std::wstring snapin_refusal(const CLSID& clsid) {
  registry::Key snapins;
  if (snapins.open(registry::HKEY_LOCAL_MACHINE, kSnapInsKey) == ERROR_SUCCESS) {
    std::wstring key_name;
    // Enumeration stops at the first failing return code, which includes the end of the list.
    for (DWORD index = 0; snapins.enum_key(index, key_name) == ERROR_SUCCESS; ++index) {
      if (is_snapin_key(key_name, clsid)) return {};
    }
  }
  // Also returned when the SnapIns key itself cannot be opened.
  return L"The class " + tolmira::com::guid_text(clsid) +
         L" is not a registered snap-in; the console loads only the snap-ins registered with it.";
}

std::variant<ConsoleFile, std::wstring> read_snapin_console_file(const std::filesystem::path& path) {
  auto read = read_console_file(path);
  if (const auto* file = std::get_if<ConsoleFile>(&read)) {
    // The check applies only to a file that decoded; a decode failure passes through unchanged.
    if (std::wstring refusal = snapin_refusal(file->snapin); !refusal.empty()) return refusal;
  }
  return read;
}

std::optional<CLSID> find_standalone_snapin(std::wstring_view name) {
  registry::Key snapins;
  if (snapins.open(registry::HKEY_LOCAL_MACHINE, kSnapInsKey) != ERROR_SUCCESS) return std::nullopt;
  std::wstring key_name;
  for (DWORD index = 0; snapins.enum_key(index, key_name) == ERROR_SUCCESS; ++index) {
    if (!is_standalone_named(snapins, key_name, name)) continue;
    // The first matching key whose name parses is returned. A matching key with an unparsable name
    // is skipped, and the search goes on.
    if (auto clsid = tolmira::com::parse_guid(key_name)) return clsid;
  }
  return std::nullopt;
}

}  // namespace tolmira::mmc::console
