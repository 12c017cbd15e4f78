#pragma once
// The class of the test server library: an object that counts. Shared by the
// server and the tests that load it.
#include <string>
#include <utility>

#include "platform/com/servers/class_registration.h"
#include "platform/com/unknown.h"

constexpr CLSID CLSID_Counter = tolmira::com::make_guid("{6A0E4F11-92B7-4C3D-8E5A-1B2C3D4E5F60}");
constexpr IID IID_ICounter = tolmira::com::make_guid("{6A0E4F12-92B7-4C3D-8E5A-1B2C3D4E5F60}");

struct ICounter : IUnknown {
  // Counts one more; the new count of this object.
  virtual LONG Increment() = 0;

 protected:
  ~ICounter() = default;
};

// The registration that the server writes for itself, with `server_path` as
// its library.
inline tolmira::com::InprocClass counter_class(std::wstring server_path) {
  return {CLSID_Counter, L"Counter Class", std::move(server_path), L"Tolmira.Counter.1", L"Tolmira.Counter", L""};
}
