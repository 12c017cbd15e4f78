#pragma once
// Reference counting for objects of this layer that implement interfaces:
//   class Stream final : public tolmira::mmc::ComObject<IStream> {
//     void* find_interface(REFIID riid) override { ... }
//   };
// The object is made with `new` (count 1) and destroyed by its last Release.
#include <atomic>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace tolmira::mmc {

template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = find_interface(riid);
    if (*ppv == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // The object seen as interface `riid` (IID_IUnknown included), or null.
  virtual void* find_interface(REFIID riid) = 0;

 private:
  std::atomic<ULONG> count_{1};
};

}  // namespace tolmira::mmc
