#pragma once
// The root interfaces. An interface is an abstract class whose virtual
// functions, in the order they are declared, are its slots; a derived
// interface appends its own after its base's. Objects are reference counted:
// the last Release destroys the object, so nothing deletes an interface
// pointer (the destructors are protected and not virtual).
#include "platform/base/win_types.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

// Plain constexpr: see make_guid.
constexpr IID IID_IUnknown = tolmira::com::make_guid("{00000000-0000-0000-C000-000000000046}");
constexpr IID IID_IClassFactory = tolmira::com::make_guid("{00000001-0000-0000-C000-000000000046}");
constexpr IID IID_IDispatch = tolmira::com::make_guid("{00020400-0000-0000-C000-000000000046}");

struct IUnknown {
  // Stores an AddRef'ed pointer to the interface `riid` in *ppv and returns
  // S_OK, or stores null and returns E_NOINTERFACE.
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  // The new reference count.
  virtual ULONG AddRef() = 0;
  // The new reference count; the object is gone when it is 0.
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// The class object of a server, through which instances are made.
struct IClassFactory : IUnknown {
  // A new instance, asked for `riid`; CLASS_E_NOAGGREGATION when `outer` is
  // given to a class that cannot be aggregated.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  // Nonzero `lock` keeps the server loaded until a matching zero call.
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};
