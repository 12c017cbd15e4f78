#pragma once
// IUnknown for the server's COM objects, each of which has one interface
// besides IUnknown:
//   class Thing final : public ComObject<Thing, IThing> { ...
//     static const IID& InterfaceId() { return IID_IThing; }
//     static const wchar_t* TraceName() { return L"Thing"; } };
// QueryInterface gives this one pointer for IUnknown and InterfaceId(), with a
// reference added; anything else is E_NOINTERFACE with a null pointer. The
// reference count starts at 1 and is changed atomically; the last Release
// deletes the object. Each step is written to the debug trace.
#include <atomic>
#include <string_view>

#include "dbserver/operations/DebugTrace.h"
#include "platform/com/unknown.h"
#include "platform/text/format.h"

template <typename Derived, typename Interface>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) final {
    if (ppv == nullptr) return E_POINTER;
    if (riid != IID_IUnknown && riid != Derived::InterfaceId()) {
      *ppv = nullptr;
      Trace(L"QueryInterface: interface not supported");
      return E_NOINTERFACE;
    }
    *ppv = static_cast<Interface*>(this);
    Trace(riid == IID_IUnknown ? L"QueryInterface: IUnknown" : L"QueryInterface: own interface");
    AddRef();
    return S_OK;
  }

  ULONG AddRef() final {
    const LONG count = ++m_cRef;
    Trace(tolmira::text::format(L"AddRef: %d", count));
    return static_cast<ULONG>(count);
  }

  ULONG Release() final {
    const LONG count = --m_cRef;
    Trace(tolmira::text::format(L"Release: %d", count));
    if (count == 0) delete static_cast<Derived*>(this);
    return static_cast<ULONG>(count);
  }

 protected:
  ~ComObject() = default;

  static void Trace(std::wstring_view step) {
    DebugTrace(tolmira::text::format(L"%s::%s", Derived::TraceName(), step));
  }

 private:
  std::atomic<LONG> m_cRef{1};
};
