// The server's self-registration under HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                              "Tolmira 3.0 Database Component"
//   CLSID\{clsid}\InprocServer32               the library in the system directory
//   CLSID\{clsid}\ProgID                       "Tolmira 3.0 Database.1"
//   CLSID\{clsid}\VersionIndependentProgID     "Tolmira 3.0 Database"
//   Tolmira 3.0 Database                       "Tolmira 3.0 Database Component"
//   Tolmira 3.0 Database\CLSID                 {clsid}
//   Tolmira 3.0 Database\CurVer                "Tolmira 3.0 Database.1"
//   Tolmira 3.0 Database.1                     "Tolmira 3.0 Database Component"
//   Tolmira 3.0 Database.1\CLSID               {clsid}
// No ThreadingModel: every call reaches the server on the thread that
// created it. The library is registered as living in the system directory,
// wherever the registering copy lies, and must be installed there.
//
// A write or removal that fails makes the call fail with SELFREG_E_CLASS, so
// that the installer sees that the server is not (or still) registered.
#include "dbserver/operations/DebugTrace.h"
#include "dbserver/com/IDatabaseComponent.h"
#include "platform/com/servers/class_registration.h"
#include "platform/com/servers/server_exports.h"
#include "platform/registry/registry.h"
#include "platform/text/format.h"

namespace {

namespace com = tolmira::com;
namespace registry = tolmira::registry;

constexpr const wchar_t* kFriendlyName = L"Tolmira 3.0 Database Component";
constexpr const wchar_t* kVersionIndependentProgId = L"Tolmira 3.0 Database";
constexpr const wchar_t* kProgId = L"Tolmira 3.0 Database.1";
// The file name of the library in the system directory.
constexpr const wchar_t* kServerFileName = L"libGorvantrel.so";

com::InprocClass ComponentClass() {
  return {CLSID_Component, kFriendlyName, com::system_server_path(kServerFileName), kProgId,
          kVersionIndependentProgId, L""};
}

void TraceResult(const wchar_t* step, HRESULT hr) {
  DebugTrace(tolmira::text::format(L"%s: 0x%08X", step, static_cast<unsigned>(hr)));
}

HRESULT writeServerKeys() {
  const com::InprocClass component = ComponentClass();
  DebugTrace(tolmira::text::format(L"Registering %s as %s", com::class_key_name(component.clsid),
                                   component.server_path));
  HRESULT hr = com::register_inproc_class(component);
  if (hr == S_OK) {
    // The version-independent ProgID names its current version.
    const LONG rc = registry::write_string(registry::HKEY_CLASSES_ROOT,
                                           std::wstring(kVersionIndependentProgId) + L"\\CurVer", L"", kProgId);
    if (rc != ERROR_SUCCESS) hr = SELFREG_E_CLASS;
  }
  TraceResult(L"DllRegisterServer", hr);
  return hr;
}

HRESULT removeServerKeys() {
  // Keys already gone count as removed, so unregistering twice succeeds.
  const HRESULT hr = com::unregister_inproc_class(ComponentClass());
  TraceResult(L"DllUnregisterServer", hr);
  return hr;
}

}  // namespace

extern "C" HRESULT DllRegisterServer() { return writeServerKeys(); }

extern "C" HRESULT DllUnregisterServer() { return removeServerKeys(); }
