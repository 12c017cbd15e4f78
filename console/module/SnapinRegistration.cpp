/*
 * Writes and removes the snap-in's registration. MMC's keys go under HKEY_LOCAL_MACHINE, inside
 * parent keys that must already exist. The kClasses table feeds SnapinClasses, whose records go to
 * the tolmira::com helpers together with the type library's record. Unregistration builds the same
 * records with an empty module path and leaves MMC's keys in place.
 */
#include "console/module/SnapinRegistration.h"

#include "console/app/SnapinIds.h"
#include "platform/com/servers/type_library_registration.h"
#include "platform/registry/registry.h"

namespace {

namespace com = tolmira::com;
namespace registry = tolmira::registry;

constexpr const wchar_t* kSnapInsKey = L"Software\\Microsoft\\MMC\\SnapIns";
constexpr const wchar_t* kNodeTypesKey = L"Software\\Microsoft\\MMC\\NodeTypes";
constexpr const wchar_t* kScopePaneNodeDescription = L"ScopePane Node";
constexpr const wchar_t* kThreadingModel = L"both";
constexpr const wchar_t* kTypeLibraryDescription = L"Quillane 1.0 Type Library";

struct ClassNames {
  const CLSID* clsid;
  const wchar_t* progId;
  const wchar_t* description;
};

// Every ProgID ends in ".1" because VersionIndependent drops the last two characters:
// "Quillane.Component.1" becomes "Quillane.Component".
constexpr ClassNames kClasses[] = {
    {&CLSID_ComponentData, L"Quillane.ComponentData.1", L"ComponentData Class"},
    {&CLSID_SnapinComponent, L"Quillane.Component.1", L"Component Class"},
    {&CLSID_DataObject, L"Quillane.DataObject.1", L"DataObject Class"},
    {&CLSID_SnapInAbout, L"Quillane.SnapInAbout.1", L"SnapInAbout Class"},
};

// "Name.Class.1" without its trailing ".1".
std::wstring VersionIndependent(std::wstring progId) { return progId.substr(0, progId.size() - 2); }

// The snap-in's key with its values and subkeys.
bool WriteSnapInKey() {
  registry::Key snapIns;
  // The parent is opened rather than created, so a missing SnapIns key makes registration fail
  // here.
  if (snapIns.open(registry::HKEY_LOCAL_MACHINE, kSnapInsKey, registry::KEY_ALL_ACCESS) != ERROR_SUCCESS) return false;
  registry::Key snapIn;
  // The snap-in's key is named by the ComponentData class id, and About names the class that
  // serves ISnapinAbout.
  if (snapIn.create(snapIns, com::guid_text(CLSID_ComponentData)) != ERROR_SUCCESS) return false;
  if (snapIn.set_string(L"NameString", kProductName) != ERROR_SUCCESS) return false;
  if (snapIn.set_string(L"About", com::guid_text(CLSID_SnapInAbout)) != ERROR_SUCCESS) return false;
  registry::Key nodeType;
  if (nodeType.create(snapIn, std::wstring(L"NodeTypes\\") + cszNodeTypeScopePane) != ERROR_SUCCESS) return false;
  if (nodeType.set_string(L"", kScopePaneNodeDescription) != ERROR_SUCCESS) return false;
  registry::Key standAlone;
  // Only the key's presence is written; it holds no value.
  return standAlone.create(snapIn, L"StandAlone") == ERROR_SUCCESS;
}

bool WriteNodeTypeKey() {
  registry::Key nodeTypes;
  if (nodeTypes.open(registry::HKEY_LOCAL_MACHINE, kNodeTypesKey, registry::KEY_ALL_ACCESS) != ERROR_SUCCESS) {
    return false;
  }
  registry::Key nodeType;
  return nodeType.create(nodeTypes, cszNodeTypeScopePane) == ERROR_SUCCESS;
}

}  // namespace

// One record per kClasses entry, in table order.
std::vector<com::InprocClass> SnapinClasses(const std::wstring& modulePath) {
  std::vector<com::InprocClass> classes;
  for (const ClassNames& names : kClasses) {
    classes.push_back({*names.clsid, names.description, modulePath, names.progId, VersionIndependent(names.progId),
                       kThreadingModel});
  }
  return classes;
}

com::TypeLibrary SnapinTypeLibrary(const std::wstring& modulePath) {
  return {LIBID_QuillaneLib, 1, 0, kTypeLibraryDescription, modulePath};
}

HRESULT RegisterSnapin(const std::wstring& modulePath) {
  // Because of short-circuiting, WriteNodeTypeKey runs only after the SnapIns key was fully
  // written.
  if (!WriteSnapInKey() || !WriteNodeTypeKey()) return S_FALSE;
  // A failing class stops the loop, leaving the earlier classes registered and the type library
  // unregistered.
  for (const com::InprocClass& inprocClass : SnapinClasses(modulePath)) {
    const HRESULT hr = com::register_inproc_class(inprocClass);
    if (FAILED(hr)) return hr;
  }
  return com::register_type_library(SnapinTypeLibrary(modulePath));
}

HRESULT UnregisterSnapin() {
  HRESULT result = S_OK;
  // Every class is tried even after a failure, and `result` keeps the last failing class's
  // HRESULT.
  for (const com::InprocClass& inprocClass : SnapinClasses(L"")) {
    const HRESULT hr = com::unregister_inproc_class(inprocClass);
    if (FAILED(hr)) result = hr;
  }
  const HRESULT hr = com::unregister_type_library(SnapinTypeLibrary(L""));
  // A type library failure takes precedence over a class failure. For example, a class failing
  // with E_ACCESSDENIED while the type library succeeds returns E_ACCESSDENIED.
  return FAILED(hr) ? hr : result;
}
