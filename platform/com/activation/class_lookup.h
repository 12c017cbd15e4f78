#pragma once
// Reading the class registration under HKEY_CLASSES_ROOT: the library that
// serves a class, and the class that a ProgID names.
#include <filesystem>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace tolmira::com {

// The library file registered for `clsid` (the default value of
// CLSID\{clsid}\InprocServer32, a REG_EXPAND_SZ expanded): a bare file name
// lies in the system directory, a Windows-form path is mapped, a path of
// this machine is taken as it is. Results: S_OK; REGDB_E_CLASSNOTREG when the
// class has no in-process server; REGDB_E_READREGDB when the registry cannot
// be read or the value is not text; CO_E_DLLNOTFOUND when the path cannot be
// mapped or is relative (a library is never looked for in the working
// folder).
HRESULT registered_server_file(REFCLSID clsid, std::filesystem::path& file);

}  // namespace tolmira::com

// CLSIDFromProgID: the class named by the default value of <ProgID>\CLSID.
// S_OK; CO_E_CLASSSTRING when the ProgID is not registered, is not one key
// name, or its class text is malformed (CLSID_NULL stored); E_INVALIDARG for
// a null result pointer; REGDB_E_READREGDB when the registry cannot be read
// or the class value is not text.
HRESULT CLSIDFromProgID(LPCOLESTR prog_id, LPCLSID clsid);
