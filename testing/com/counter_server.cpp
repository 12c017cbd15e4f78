// A small in-process server: one class, Counter, with its class factory, the
// module counters that decide unloading, and self-registration.
#include <atomic>
#include <new>

#include "platform/com/servers/server_exports.h"
#include "testing/com/counter_server.h"
#include "platform/version/module_file.h"

namespace {

// Live Counter objects; together with g_locks this decides DllCanUnloadNow.
std::atomic<LONG> g_objects{0};
// Net count of LockServer calls: each TRUE adds one and each FALSE subtracts one, without
// clamping.
std::atomic<LONG> g_locks{0};

// AddRef and Release of an object that deletes itself at the last Release.
template <typename Derived, typename Interface>
class RefCounted : public Interface {
 public:
  ULONG AddRef() final { return ++references_; }
  // Deletes through Derived, so the derived destructor runs (Counter's lowers g_objects); only the
  // local count is used after deletion.
  ULONG Release() final {
    const ULONG left = --references_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  // Protected and non-virtual, so an object is destroyed only through Release's cast to Derived.
  ~RefCounted() = default;

 private:
  // Starts at 1: the creator holds the first reference and must release it.
  std::atomic<ULONG> references_{1};
};

class Counter final : public RefCounted<Counter, ICounter> {
 public:
  Counter() { ++g_objects; }
  ~Counter() { --g_objects; }

  // IUnknown and ICounter give the same pointer, and AddRef hands the caller a reference of its
  // own.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_ICounter) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<ICounter*>(this);
    AddRef();
    return S_OK;
  }

  LONG Increment() override { return ++count_; }

 private:
  LONG count_ = 0;
};

class CounterFactory final : public RefCounted<CounterFactory, IClassFactory> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* counter = new (std::nothrow) Counter;
    if (counter == nullptr) return E_OUTOFMEMORY;
    // QueryInterface adds the caller's reference and Release drops the creator's: counts go 1, 2,
    // 1 on success, while on failure 1 goes to 0 and the object is deleted.
    const HRESULT hr = counter->QueryInterface(riid, ppv);
    counter->Release();
    return hr;
  }

  HRESULT LockServer(BOOL lock) override {
    g_locks += lock ? 1 : -1;
    return S_OK;
  }
};

// This library's registration, naming the file it was loaded from.
bool own_registration(tolmira::com::InprocClass& out) {
  // The address of one of this library's exported functions locates the module file it was loaded
  // from.
  const auto file = tolmira::version::module_file(reinterpret_cast<const void*>(&DllRegisterServer));
  if (!file) return false;
  out = counter_class(file->wstring());
  return true;
}

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_Counter) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) CounterFactory;
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

// S_OK only while no Counter is alive and no lock is held.
extern "C" HRESULT DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllRegisterServer() {
  tolmira::com::InprocClass registration;
  // SELFREG_E_CLASS when the library's own file cannot be found.
  return own_registration(registration) ? tolmira::com::register_inproc_class(registration) : SELFREG_E_CLASS;
}

extern "C" HRESULT DllUnregisterServer() {
  tolmira::com::InprocClass registration;
  return own_registration(registration) ? tolmira::com::unregister_inproc_class(registration) : SELFREG_E_CLASS;
}
