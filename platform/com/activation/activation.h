#pragma once
// Creating objects of registered in-process servers, and unloading the
// servers that are no longer used.
#include "platform/base/win_types.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

// Server contexts. Only in-process servers exist here.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_ALL = 0x17;

// CoCreateInstance: a new object of class `clsid`, asked for `riid`. The
// library registered under CLSID\{clsid}\InprocServer32 is loaded (once per
// process), its DllGetClassObject gives the class factory, and the factory's
// CreateInstance makes the object, passing `outer` on. Results:
//   S_OK, or the failure of DllGetClassObject or CreateInstance
//   E_POINTER               `ppv` is null
//   REGDB_E_CLASSNOTREG     not registered, or `context` has no
//                           CLSCTX_INPROC_SERVER
//   REGDB_E_READREGDB       the registration cannot be read
//   CO_E_DLLNOTFOUND        the registered library file is not there
//   CO_E_ERRORINDLL         it cannot be loaded, has no DllGetClassObject, or
//                           handed out no class factory
// *ppv is null on every failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);

// CoFreeUnusedLibraries: unloads the loaded server libraries whose
// DllCanUnloadNow answers S_OK and that no creation is using. A thread that
// releases a server's last object still runs the server's code for a moment
// after the count reaches 0, so call this where no other thread releases
// objects of the servers (the main thread, where the servers' objects live).
void CoFreeUnusedLibraries();
