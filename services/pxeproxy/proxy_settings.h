#pragma once
// The PXE proxy's settings under HKEY_LOCAL_MACHINE\SOFTWARE\Tolmira\DHCP
// proxy, read afresh at every call, and the boot menu kept there.
#include <cstdint>
#include <optional>
#include <string>

#include "common/service_config_names.h"
#include "services/pxeproxy/boot_menu_item.h"

// The proxy's key below HKEY_LOCAL_MACHINE, and its boot menu subkey.
inline std::wstring ProxyKeyPath() {
  return std::wstring(config_names::kServiceRootKey) + L"\\" + config_names::kProxySubkey;
}
inline constexpr const wchar_t* kBootMenuKey = L"Boot Menu";

// "Timeout delay" in seconds: 2 when missing, at least 1, at most 3600.
int GetTimeoutDelay();
// "This IP" and "ip in effect" as addresses in host order; 0 when missing or
// not a dotted IPv4 address.
std::uint32_t GetThisIP();
std::uint32_t GetIpInEffect();
// "Boot Prompt", or "F8 for boot menu" when missing or empty.
std::wstring GetBootPrompt();
// The prompt timeout in seconds: 0 without a registry boot menu; otherwise
// from "Delay Type" (0: 0, 1: "Boot Delay" up to 255, 2: 255, other: 5),
// 5 when either value is missing.
std::uint8_t GetBootPromptTimeout();

// The "Boot Menu" key exists and has at least one subkey (logged at every
// call).
bool IsRegistryBootMenu();
// The items of the "Boot Menu" subkeys in enumeration order, each with the
// values "menu text", "server type" (decimal, 0 to 65535) and "filename";
// the menu ends before the first subkey that cannot be read whole. Nothing
// when the key is missing or has no subkeys.
std::optional<BootMenu> ReadRegistryBootMenu();
