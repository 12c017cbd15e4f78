#pragma once
// The entry points of an in-process server library, exported with C linkage
// under these names. A server includes this header so that its definitions
// are checked against these declarations, which also export them from a
// library built with hidden visibility; the loaders find them by name.
#include "platform/base/export.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

extern "C" {
// The class object of `clsid`, asked for `riid`; CLASS_E_CLASSNOTAVAILABLE for
// a class the library does not serve.
TOLMIRA_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// S_OK when no object of the library is alive and no lock is held, so that
// the library may be unloaded; else S_FALSE. It must not call back into the
// activation functions.
TOLMIRA_API HRESULT DllCanUnloadNow();
// Write or remove the library's class registration.
TOLMIRA_API HRESULT DllRegisterServer();
TOLMIRA_API HRESULT DllUnregisterServer();
}

namespace tolmira::com {

using DllGetClassObjectFunction = decltype(&DllGetClassObject);
using DllCanUnloadNowFunction = decltype(&DllCanUnloadNow);
using DllRegisterServerFunction = decltype(&DllRegisterServer);

inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";

}  // namespace tolmira::com
