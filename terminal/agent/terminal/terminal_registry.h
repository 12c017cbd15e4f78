#pragma once
// The terminal's registry, kept in the platform registry of the agent's
// process, and its export in the REGEDIT4 text form.

#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

// A terminal key path ("HKEY_LOCAL_MACHINE\Software\Tolmira", also with the
// short root names HKLM, HKCU, HKCR) as its root and the path below it; no
// value for an unknown root.
struct TerminalKeyPath {
  tolmira::registry::Root root;
  std::wstring subkey;
};
std::optional<TerminalKeyPath> SplitTerminalKeyPath(std::wstring_view path);

// The REGEDIT4 text of the key `path` names, its values and all its
// subkeys, in CR LF lines; `path` is written as given. A Win32 error code
// when the key cannot be read.
LONG ExportTerminalKey(std::wstring_view path, std::string& text);

// One value as a reply carries it: texts (REG_SZ, REG_EXPAND_SZ: one;
// REG_MULTI_SZ: each item) as 8-bit text, or a 32-bit number.
struct TerminalRegistryValue {
  LONG error = ERROR_SUCCESS;
  DWORD type = 0;
  std::uint32_t number = 0;
  std::vector<std::string> texts;
};
TerminalRegistryValue ReadTerminalValue(std::wstring_view keyPath, std::wstring_view name);

// What the agent's terminal keeps in its registry from the start: its
// vendor id as the text value "VendorID" of HKEY_LOCAL_MACHINE\Software\Tolmira,
// and its name as "ComputerName" of the keys ComputerName and
// ActiveComputerName below kComputerNameKey, where a terminal of the
// Windows family keeps it. Written at every start: the command line names
// the terminal.
inline constexpr const wchar_t* kComputerNameKey = L"SYSTEM\\CurrentControlSet\\Control\\ComputerName";
LONG WriteTerminalIdentity(std::int32_t vendorId, std::string_view name);
