#pragma once
// ComponentFactory: the class object of Component, handed out by
// DllGetClassObject (a new one on each call). It is not counted for
// unloading; LockServer changes g_cServerLocks.
#include "dbserver/com/ComObject.h"
#include "platform/com/unknown.h"

class ComponentFactory final : public ComObject<ComponentFactory, IClassFactory> {
 public:
  static const IID& InterfaceId() { return IID_IClassFactory; }
  static const wchar_t* TraceName() { return L"ComponentFactory"; }

  // A new Component asked for `riid`: CLASS_E_NOAGGREGATION with an outer
  // object, E_OUTOFMEMORY, E_NOINTERFACE (the new object is gone again).
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
  HRESULT LockServer(BOOL lock) override;
};
