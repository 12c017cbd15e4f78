/*
 * Creates an object of a registered in-process class. It finds the library file, loads or reuses
 * it through a ServerUse, asks the class-object entry point for a class factory, and has the
 * factory make the object. CoFreeUnusedLibraries leaves the unloading to the loaded-server list.
 */
#include "platform/com/activation/activation.h"

#include <filesystem>

#include "platform/com/activation/class_lookup.h"
#include "platform/com/servers/loaded_servers.h"

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // *ppv is cleared first, so every early return leaves it null.
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;

  std::filesystem::path file;
  HRESULT hr = tolmira::com::registered_server_file(clsid, file);
  if (FAILED(hr)) return hr;
  // The use keeps the library loaded while its class factory is at work.
  tolmira::com::ServerUse use;
  hr = tolmira::com::use_server(file, use);
  if (FAILED(hr)) return hr;

  void* class_object = nullptr;
  hr = use.get_class_object()(clsid, IID_IClassFactory, &class_object);
  if (FAILED(hr)) return hr;
  if (class_object == nullptr) return CO_E_ERRORINDLL;
  auto* factory = static_cast<IClassFactory*>(class_object);
  hr = factory->CreateInstance(outer, riid, ppv);
  // The factory is released whether or not CreateInstance succeeded.
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

void CoFreeUnusedLibraries() { tolmira::com::free_unused_servers(); }
