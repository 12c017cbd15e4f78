#pragma once
// Writing the registration of a type library under HKEY_CLASSES_ROOT, for a
// server library that carries one, as its DllRegisterServer and
// DllUnregisterServer do:
//   TypeLib\{libid}\MAJOR.MINOR               default: description
//   TypeLib\{libid}\MAJOR.MINOR\0\win32       default: the file carrying it
//   TypeLib\{libid}\MAJOR.MINOR\FLAGS         default: "0"
//   TypeLib\{libid}\MAJOR.MINOR\HELPDIR       default: that file's folder
// (the platform subkey keeps its Windows name, as InprocServer32 does).
#include <string>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace tolmira::com {

struct TypeLibrary {
  GUID libid{};
  unsigned major = 1;
  unsigned minor = 0;
  std::wstring description;
  // The file that carries the library: a path of this machine.
  std::wstring path;
};

// "TypeLib\{libid}\MAJOR.MINOR" (the version in hexadecimal digits).
std::wstring type_library_key_name(const TypeLibrary& library);

// Writes the keys above, the version's key written anew. S_OK, or
// SELFREG_E_TYPELIB when a key or value cannot be written.
HRESULT register_type_library(const TypeLibrary& library);

// Removes the version's key, and the library's key when no other version is
// left. A key that is not there counts as removed. S_OK, or
// SELFREG_E_TYPELIB when a key cannot be removed.
HRESULT unregister_type_library(const TypeLibrary& library);

}  // namespace tolmira::com
