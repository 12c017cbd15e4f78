#include "dbserver/com/ComponentFactory.h"

#include "dbserver/com/Component.h"
#include "dbserver/com/ModuleCounters.h"
#include "platform/text/format.h"

HRESULT ComponentFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  IDatabaseComponent* component = NewComponent();
  if (component == nullptr) return E_OUTOFMEMORY;
  // The new object's own reference goes: a success leaves the caller's one,
  // a refusal destroys the object again.
  const HRESULT hr = component->QueryInterface(riid, ppv);
  component->Release();
  return hr;
}

HRESULT ComponentFactory::LockServer(BOOL lock) {
  const LONG locks = lock ? ++g_cServerLocks : --g_cServerLocks;
  Trace(tolmira::text::format(L"LockServer: %d locks", locks));
  return S_OK;
}
