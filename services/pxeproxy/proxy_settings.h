#pragma once
// The PXE proxy's settings under HKEY_LOCAL_MACHINE\SOFTWARE\Tolmira\DHCP
// proxy, read afresh at every call, and the boot menu kept there; and the
// settings a packet is answered with, kept while the registry is unchanged.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/service_config_names.h"
#include "platform/registry/registry.h"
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
// The line IsRegistryBootMenu logs.
void LogRegistryBootMenu(bool menu);
// The items of the "Boot Menu" subkeys in enumeration order, each with the
// values "menu text", "server type" (decimal, 0 to 65535) and "filename";
// the menu ends before the first subkey that cannot be read whole. Nothing
// when the key is missing or has no subkeys.
std::optional<BootMenu> ReadRegistryBootMenu();

// The settings that answer one packet: what the calls above give.
struct PacketSettings {
  std::uint32_t thisIp = 0;
  std::uint32_t ipInEffect = 0;
  std::wstring bootPrompt;
  std::uint8_t bootPromptTimeout = 0;
  bool registryBootMenu = false;
  std::optional<BootMenu> registryMenu;  // read only when registryBootMenu
};

// The packet settings, read again when the registry has changed since the
// last reading (tolmira::registry::change_stamp). Whether it changed is
// looked at no more than once per kRecheckEvery, so that a change takes
// effect within that time while the packets in between cost neither a parse
// nor the stamp's system calls. Shared by the request threads.
class PacketSettingsCache {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kRecheckEvery{1};

  // The settings to answer with at `now`; they stay valid while the caller
  // holds them.
  std::shared_ptr<const PacketSettings> Current(Clock::time_point now);

 private:
  std::mutex mutex_;
  std::optional<tolmira::registry::ChangeStamp> stamp_;  // guarded by mutex_
  Clock::time_point checkedAt_{};                        // guarded by mutex_
  std::shared_ptr<const PacketSettings> settings_;       // guarded by mutex_
};
