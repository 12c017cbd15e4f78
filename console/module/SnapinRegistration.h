#pragma once
// The snap-in's self-registration.
//
// MMC's keys, below HKEY_LOCAL_MACHINE (the two parent keys must exist):
//   Software\Microsoft\MMC\SnapIns\{ComponentData}   NameString "Tolmira",
//                                                     About {SnapInAbout}
//     NodeTypes\{scope-pane node type}                default "ScopePane Node"
//     StandAlone
//   Software\Microsoft\MMC\NodeTypes\{scope-pane node type}
// and, below HKEY_CLASSES_ROOT, the four COM classes with their ProgIDs, each
// served by the library at `modulePath` with the threading model "both", and
// the type library that the library carries (version 1.0), which describes
// them.
#include <string>
#include <vector>

#include "platform/com/servers/class_registration.h"
#include "platform/com/servers/type_library_registration.h"
#include "platform/com/hresult.h"

// The four classes and the type library as they are registered.
std::vector<tolmira::com::InprocClass> SnapinClasses(const std::wstring& modulePath);
tolmira::com::TypeLibrary SnapinTypeLibrary(const std::wstring& modulePath);

// Writes MMC's keys, then the classes and the type library. S_FALSE at once
// when an MMC key cannot be opened, created or written (no class is
// registered then, and the MMC keys already written stay); otherwise the
// first failure of the class registration, else that of the type library's.
HRESULT RegisterSnapin(const std::wstring& modulePath);

// Removes the classes, their ProgIDs and the type library's registration;
// MMC's keys stay.
HRESULT UnregisterSnapin();
