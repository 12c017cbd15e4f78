// The exports of the snap-in library, which MMC and COM call, and the
// application object's start and end with the library's load and unload.
//
// The class objects served are those of the snap-in's four classes: the
// scope pane, the result pane, the data object and the about object.
#include <new>

#include "console/app/ModuleLock.h"
#include "console/app/QuillaneApp.h"
#include "console/app/SnapinIds.h"
#include "console/module/ClassFactory.h"
#include "console/module/SnapInAbout.h"
#include "console/module/SnapinRegistration.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/tree/DataObject.h"
#include "console/util/files/FileVersionText.h"
#include "platform/com/servers/server_exports.h"
#include "platform/text/text.h"

namespace {

__attribute__((constructor)) void LoadModule() { GetQuillaneApp().InitInstance(); }

__attribute__((destructor)) void UnloadModule() { GetQuillaneApp().ExitInstance(); }

template <typename Object>
HRESULT ServeClass(REFIID riid, void** ppv) {
  auto* factory = new (std::nothrow) ClassFactory<Object>;
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

}  // namespace

extern "C" HRESULT DllCanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (clsid == CLSID_ComponentData) return ServeClass<CComponentData>(riid, ppv);
  if (clsid == CLSID_SnapinComponent) return ServeClass<CComponent>(riid, ppv);
  if (clsid == CLSID_DataObject) return ServeClass<CDataObject>(riid, ppv);
  if (clsid == CLSID_SnapInAbout) return ServeClass<CSnapInAbout>(riid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// The classes are registered as served by this library's own file.
extern "C" HRESULT DllRegisterServer() {
  return RegisterSnapin(tolmira::text::widen(quillane::ThisModuleFile().value_or("").string()));
}

extern "C" HRESULT DllUnregisterServer() { return UnregisterSnapin(); }
