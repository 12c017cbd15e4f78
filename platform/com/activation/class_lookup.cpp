/*
 * Reads class registrations below HKEY_CLASSES_ROOT through one helper that maps a missing key or
 * value to a result the caller picks. registered_server_file reads CLSID\{clsid}\InprocServer32.
 * It joins a bare name to the system directory and maps any other text, accepting only an absolute
 * result. CLSIDFromProgID checks that the ProgID is one valid key name, then reads and parses
 * <ProgID>\CLSID.
 */
#include "platform/com/activation/class_lookup.h"

#include <string>

#include "platform/com/servers/class_registration.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/roots.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace tolmira::com {

namespace {

// The default value of `key` below HKEY_CLASSES_ROOT: S_OK, `missing` when
// the key or value is not there, REGDB_E_READREGDB for any other failure.
HRESULT read_default_value(const std::wstring& key, std::wstring& value, HRESULT missing) {
  registry::Key opened;
  LONG rc = opened.open(registry::HKEY_CLASSES_ROOT, key, registry::KEY_QUERY_VALUE);
  // The value is read only when the key opened. A failed open keeps its own code, so a missing key
  // and a missing value both become `missing`.
  if (rc == ERROR_SUCCESS) rc = opened.query_expanded_string(L"", value);
  if (rc == ERROR_FILE_NOT_FOUND) return missing;
  return rc == ERROR_SUCCESS ? S_OK : REGDB_E_READREGDB;
}

}  // namespace

HRESULT registered_server_file(REFCLSID clsid, std::filesystem::path& file) {
  std::wstring value;
  const HRESULT hr = read_default_value(class_key_name(clsid) + L"\\InprocServer32", value, REGDB_E_CLASSNOTREG);
  if (FAILED(hr)) return hr;
  // An empty default value counts as no registration at all.
  if (value.empty()) return REGDB_E_CLASSNOTREG;

  const fs::PathText text(value);
  if (text.is_bare_name()) {
    file = fs::system_dir() / text::narrow(value);
  } else {
    fs::Result<std::filesystem::path> mapped = fs::map_path(text);
    if (!mapped) return CO_E_DLLNOTFOUND;
    file = std::move(mapped).value();
  }
  return file.is_absolute() ? S_OK : CO_E_DLLNOTFOUND;
}

}  // namespace tolmira::com

HRESULT CLSIDFromProgID(LPCOLESTR prog_id, LPCLSID clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  *clsid = CLSID_NULL;
  if (prog_id == nullptr || !tolmira::com::is_valid_prog_id(prog_id)) return CO_E_CLASSSTRING;
  std::wstring text;
  // Here a missing entry becomes CO_E_CLASSSTRING rather than REGDB_E_CLASSNOTREG.
  const HRESULT hr = tolmira::com::read_default_value(std::wstring(prog_id) + L"\\CLSID", text, CO_E_CLASSSTRING);
  if (FAILED(hr)) return hr;
  return CLSIDFromString(text.c_str(), clsid);
}
