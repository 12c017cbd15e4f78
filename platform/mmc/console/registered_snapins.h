#pragma once
// The snap-ins registered with the console: below
// HKEY_LOCAL_MACHINE\Software\Microsoft\MMC\SnapIns, one key per snap-in
// named by its class id, with its NameString and, for a stand-alone one, a
// StandAlone subkey. The console loads no other class.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/com/guid.h"
#include "platform/mmc/console/console_file.h"

namespace tolmira::mmc::console {

// The class id of the stand-alone snap-in registered under the name `name`
// (compared without regard to case); none when there is no such snap-in.
std::optional<CLSID> find_standalone_snapin(std::wstring_view name);

// Why the class `clsid` is not loaded as a snap-in; empty when it is a
// registered snap-in.
std::wstring snapin_refusal(const CLSID& clsid);

// The console file at `path` when it names a registered snap-in; otherwise
// why it is refused.
std::variant<ConsoleFile, std::wstring> read_snapin_console_file(const std::filesystem::path& path);

}  // namespace tolmira::mmc::console
