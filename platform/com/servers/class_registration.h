#pragma once
// Writing the registration of an in-process server's classes under
// HKEY_CLASSES_ROOT, for the servers' DllRegisterServer and
// DllUnregisterServer:
//   CLSID\{clsid}                            default: description
//   CLSID\{clsid}\InprocServer32             default: server path; ThreadingModel
//   CLSID\{clsid}\ProgID                     default: ProgID
//   CLSID\{clsid}\VersionIndependentProgID   default: version-independent ProgID
//   <ProgID>, <version-independent ProgID>   default: description; CLSID subkey
//                                            whose default is the class text
#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace tolmira::com {

struct InprocClass {
  CLSID clsid{};
  std::wstring description;
  // The library's file: a path of this machine, a Windows-form path (mapped
  // when the library is loaded) or a bare file name in the system directory.
  std::wstring server_path;
  std::wstring prog_id;                      // none when empty
  std::wstring version_independent_prog_id;  // none when empty
  std::wstring threading_model;              // no ThreadingModel value when empty
};

// Writes the keys above. CLSID\{clsid} is removed first, so that nothing of
// an earlier registration stays below it. S_OK; E_INVALIDARG for a ProgID
// holding a backslash; SELFREG_E_CLASS when a key or value cannot be written
// (the keys written before stay).
HRESULT register_inproc_class(const InprocClass& inproc_class);

// Removes CLSID\{clsid} and the two ProgID keys with everything below them;
// the CLSID key itself stays. A key that is not there counts as removed.
// S_OK; E_INVALIDARG for a ProgID holding a backslash; SELFREG_E_CLASS when
// a key cannot be removed (the others are still tried).
HRESULT unregister_inproc_class(const InprocClass& inproc_class);

// The registry text of a library file in the system directory, where
// servers are installed: the path of this machine, as the loader reads it.
std::wstring system_server_path(std::wstring_view file_name);

// "CLSID\{clsid}", the class's key below HKEY_CLASSES_ROOT.
std::wstring class_key_name(REFCLSID clsid);

// A ProgID is one key name: not empty, no backslash.
bool is_valid_prog_id(std::wstring_view prog_id);

}  // namespace tolmira::com
