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
// served by the library at `modulePath` with the threading model "both".
#include <string>
#include <vector>

#include "platform/com/servers/class_registration.h"
#include "platform/com/hresult.h"

// The four classes as they are registered.
std::vector<tolmira::com::InprocClass> SnapinClasses(const std::wstring& modulePath);

// Writes MMC's keys, then the classes. S_FALSE at once when an MMC key cannot
// be opened, created or written (no class is registered then, and the MMC
// keys already written stay); otherwise the result of the class
// registration.
HRESULT RegisterSnapin(const std::wstring& modulePath);

// Removes the classes and their ProgIDs; MMC's keys stay.
HRESULT UnregisterSnapin();
