#pragma once
// The stand-alone snap-ins registered with the console: below
// HKEY_LOCAL_MACHINE\Software\Microsoft\MMC\SnapIns, one key per snap-in
// named by its class id, with its NameString and a StandAlone subkey.
#include <optional>
#include <string_view>

#include "platform/com/guid.h"

namespace tolmira::mmc::console {

// The class id of the stand-alone snap-in registered under the name `name`
// (compared without regard to case); none when there is no such snap-in.
std::optional<CLSID> find_standalone_snapin(std::wstring_view name);

}  // namespace tolmira::mmc::console
