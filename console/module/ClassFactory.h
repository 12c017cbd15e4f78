#pragma once
// The class object of one of the snap-in's classes: makes a new `Object`
// (made with `new`, reference count 1) per CreateInstance. The class object
// and each LockServer lock hold the library's lock count.
#include <new>

#include "console/app/ModuleLock.h"
#include "platform/mmc/com_object.h"

template <typename Object>
class ClassFactory final : public tolmira::mmc::ComObject<IClassFactory> {
 public:
  ClassFactory() { ModuleLock(); }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Object* object = new (std::nothrow) Object;
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }

  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      ModuleLock();
    } else {
      ModuleUnlock();
    }
    return S_OK;
  }

 private:
  ~ClassFactory() override { ModuleUnlock(); }

  void* find_interface(REFIID riid) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) return static_cast<IClassFactory*>(this);
    return nullptr;
  }
};
