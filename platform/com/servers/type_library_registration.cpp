/*
 * Writes and removes a type library's version key under TypeLib\{libid}. Registration clears the
 * version key, then writes four default values in order and stops at the first failed write.
 * Unregistration removes the version key, then removes the library key only when enumeration finds
 * no other version beneath it.
 */
#include "platform/com/servers/type_library_registration.h"

#include "platform/registry/registry.h"
#include "platform/text/format.h"

namespace tolmira::com {

namespace {

using registry::HKEY_CLASSES_ROOT;

std::wstring library_key_name(const TypeLibrary& library) { return L"TypeLib\\" + guid_text(library.libid); }

std::wstring folder_of(const std::wstring& path) {
  // Either separator ends the folder: C:\Libs\a.tlb gives C:\Libs, /usr/lib/a.tlb gives /usr/lib,
  // and a bare name gives an empty folder.
  const std::size_t cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

bool remove_tree(const std::wstring& key) {
  registry::Key classes(HKEY_CLASSES_ROOT);
  const LONG rc = classes.delete_tree(key);
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

}  // namespace

std::wstring type_library_key_name(const TypeLibrary& library) {
  // %x writes hexadecimal without leading zeros, so major 1 and minor 10 give the suffix \1.a.
  return library_key_name(library) + text::format(L"\\%x.%x", library.major, library.minor);
}

HRESULT register_type_library(const TypeLibrary& library) {
  const std::wstring version_key = type_library_key_name(library);
  if (!remove_tree(version_key)) return SELFREG_E_TYPELIB;
  const struct {
    std::wstring key;
    std::wstring value;
  } defaults[] = {
      {version_key, library.description},
      {version_key + L"\\0\\win32", library.path},
      {version_key + L"\\FLAGS", L"0"},
      {version_key + L"\\HELPDIR", folder_of(library.path)},
  };
  for (const auto& entry : defaults) {
    if (registry::write_string(HKEY_CLASSES_ROOT, entry.key, L"", entry.value) != ERROR_SUCCESS) {
      return SELFREG_E_TYPELIB;
    }
  }
  return S_OK;
}

HRESULT unregister_type_library(const TypeLibrary& library) {
  if (!remove_tree(type_library_key_name(library))) return SELFREG_E_TYPELIB;
  registry::Key key;
  if (key.open(HKEY_CLASSES_ROOT, library_key_name(library)) != ERROR_SUCCESS) return S_OK;
  std::wstring version;
  const bool other_version = key.enum_key(0, version) == ERROR_SUCCESS;
  key.close();
  return other_version || remove_tree(library_key_name(library)) ? S_OK : SELFREG_E_TYPELIB;
}

}  // namespace tolmira::com
