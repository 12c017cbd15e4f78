// The exports of the in-process server, but for its self-registration: the
// class object, the unload test, and the component without COM.
#include <new>

#include "dbserver/com/Component.h"
#include "dbserver/com/ComponentFactory.h"
#include "dbserver/operations/DebugTrace.h"
#include "dbserver/com/ModuleCounters.h"
#include "platform/com/servers/server_exports.h"

std::atomic<LONG> g_cComponents{0};
std::atomic<LONG> g_cServerLocks{0};

extern "C" IDatabaseComponent* CreateInstance() {
  IDatabaseComponent* component = NewComponent();
  if (component != nullptr) component->AddRef();
  return component;
}

extern "C" HRESULT DllCanUnloadNow() { return g_cComponents == 0 && g_cServerLocks == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_Component) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ComponentFactory;
  if (factory == nullptr) return E_OUTOFMEMORY;
  DebugTrace(L"DllGetClassObject: class factory created");
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}
