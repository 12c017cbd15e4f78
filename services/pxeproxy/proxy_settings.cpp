/*
 * Reads the proxy's registry values below HKEY_LOCAL_MACHINE afresh at each call, falling back to
 * defaults when a value is missing or malformed, and builds the boot menu from the "Boot Menu"
 * subkeys. PacketSettingsCache::Current gathers all of them into one shared PacketSettings under
 * its mutex. It rereads only when the registry's change stamp differs, and looks at the stamp no
 * more than once per kRecheckEvery.
 */
#include "services/pxeproxy/proxy_settings.h"

#include <arpa/inet.h>

#include <charconv>

#include "common/registry_access.h"
#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"

namespace {

using tolmira::registry::HKEY_LOCAL_MACHINE;
using tolmira::registry::Key;

constexpr int kDefaultTimeoutDelay = 2;
constexpr std::uint8_t kDefaultPromptTimeout = 5;
// The largest value the one-byte prompt timeout holds; larger "Boot Delay" values are clamped to
// it.
constexpr std::uint8_t kWaitForUser = 255;
constexpr const wchar_t* kDefaultBootPrompt = L"F8 for boot menu";
constexpr std::size_t kMenuKeyNameChars = 11;  // 10 characters and the terminator
constexpr std::size_t kServerTypeChars = 11;

// Nothing when the value cannot be read, so each caller picks its own default.
std::optional<DWORD> ProxyDword(const wchar_t* name) {
  DWORD value = 0;
  if (!ReadRegDword(Key(HKEY_LOCAL_MACHINE), ProxyKeyPath(), name, value)) return std::nullopt;
  return value;
}

std::optional<std::wstring> ProxyString(const wchar_t* name) {
  std::wstring value;
  if (!ReadRegString(Key(HKEY_LOCAL_MACHINE), ProxyKeyPath(), name, value, kRegStringChars)) return std::nullopt;
  return value;
}

std::uint32_t ProxyAddress(const wchar_t* name) {
  const auto text = ProxyString(name);
  in_addr address{};
  if (!text || ::inet_pton(AF_INET, tolmira::text::narrow(*text).c_str(), &address) != 1) return 0;
  return ntohl(address.s_addr);
}

LONG OpenBootMenuKey(Key& key) {
  return key.open(Key(HKEY_LOCAL_MACHINE), ProxyKeyPath() + L"\\" + kBootMenuKey, tolmira::registry::KEY_READ);
}

// The trimmed text must be entirely decimal digits within 16 bits: " 42 " gives 42, while "",
// "42x" and "70000" give nothing.
std::optional<std::uint16_t> ServerType(const std::wstring& text) {
  const std::string digits = tolmira::text::narrow(tolmira::text::trim(text));
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > 0xFFFF) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// One menu item from its subkey; nothing when a value cannot be read.
std::optional<BootMenuItem> ReadMenuItem(const Key& menuKey, const std::wstring& name) {
  Key itemKey;
  if (itemKey.open(menuKey, name, tolmira::registry::KEY_READ) != ERROR_SUCCESS) return std::nullopt;
  BootMenuItem item;
  std::wstring type;
  // All three values must read, or the whole item is dropped.
  if (itemKey.query_string(L"menu text", item.menuText, kMenuTextChars) != ERROR_SUCCESS ||
      itemKey.query_string(L"server type", type, kServerTypeChars) != ERROR_SUCCESS ||
      itemKey.query_string(L"filename", item.fileName, kMenuFileChars) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const auto serverType = ServerType(type);
  if (!serverType) return std::nullopt;
  item.serverType = *serverType;
  return item;
}

bool HasRegistryBootMenu() {
  Key key;
  tolmira::registry::KeyInfo info;
  return OpenBootMenuKey(key) == ERROR_SUCCESS && key.query_info(info) == ERROR_SUCCESS && info.subkeys > 0;
}

// Without a registry menu neither value is read. With "Delay Type" 1, a "Boot Delay" of 10 gives
// 10 and 300 gives 255.
std::uint8_t PromptTimeout(bool registryBootMenu) {
  if (!registryBootMenu) return 0;
  const auto type = ProxyDword(L"Delay Type");
  const auto delay = ProxyDword(L"Boot Delay");
  if (!type || !delay) return kDefaultPromptTimeout;
  switch (*type) {
    case 0: return 0;
    case 1: return static_cast<std::uint8_t>(std::min<DWORD>(*delay, kWaitForUser));
    case 2: return kWaitForUser;
    default: return kDefaultPromptTimeout;
  }
}

}  // namespace

int GetTimeoutDelay() {
  const auto seconds = ProxyDword(L"Timeout delay");
  if (!seconds) return kDefaultTimeoutDelay;
  // 0 is raised to 1 and 5000 is lowered to 3600.
  return *seconds < 1 ? 1 : static_cast<int>(std::min<DWORD>(*seconds, 3600));
}

std::uint32_t GetThisIP() { return ProxyAddress(L"This IP"); }

std::uint32_t GetIpInEffect() { return ProxyAddress(L"ip in effect"); }

std::wstring GetBootPrompt() {
  const auto prompt = ProxyString(L"Boot Prompt");
  // An empty value falls back just as a missing one does.
  return prompt && !prompt->empty() ? *prompt : kDefaultBootPrompt;
}

// Goes through IsRegistryBootMenu, so each call also logs; the cache calls HasRegistryBootMenu,
// which does not log.
std::uint8_t GetBootPromptTimeout() { return PromptTimeout(IsRegistryBootMenu()); }

bool IsRegistryBootMenu() {
  const bool menu = HasRegistryBootMenu();
  LogRegistryBootMenu(menu);
  return menu;
}

void LogRegistryBootMenu(bool menu) {
  LogMessage(LogLevel::status, menu
                                   ? L"Registry key '..\\Boot Menu' exists and has a PXE boot menu(subkeys) items list."
                                   : L"No Registry key '..\\Boot Menu' or any PXE boot menu(subkeys) items list.");
}

std::optional<BootMenu> ReadRegistryBootMenu() {
  Key key;
  tolmira::registry::KeyInfo info;
  if (OpenBootMenuKey(key) != ERROR_SUCCESS || key.query_info(info) != ERROR_SUCCESS || info.subkeys == 0) {
    return std::nullopt;
  }
  BootMenu menu;
  // The subkey count comes from query_info before the loop. An item that fails ends the menu but
  // keeps the earlier items, so a failing first subkey yields an empty menu rather than nothing.
  for (DWORD index = 0; index < info.subkeys; ++index) {
    std::wstring name;
    if (key.enum_key(index, name, kMenuKeyNameChars) != ERROR_SUCCESS) break;
    auto item = ReadMenuItem(key, name);
    if (!item) break;
    menu.push_back(std::move(*item));
  }
  return menu;
}

std::shared_ptr<const PacketSettings> PacketSettingsCache::Current(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  // stamp_ is empty only before the first reading, so the first call always reads.
  if (stamp_ && now - checkedAt_ < kRecheckEvery) return settings_;
  // Moved forward even when the stamp turns out unchanged, so the next look waits a full
  // kRecheckEvery.
  checkedAt_ = now;
  // The stamp is taken before the reading: a change made meanwhile is read
  // again at the next look.
  const tolmira::registry::ChangeStamp stamp = tolmira::registry::change_stamp(HKEY_LOCAL_MACHINE);
  if (stamp_ == stamp) return settings_;
  auto settings = std::make_shared<PacketSettings>();
  settings->thisIp = GetThisIP();
  settings->ipInEffect = GetIpInEffect();
  settings->bootPrompt = GetBootPrompt();
  settings->registryBootMenu = HasRegistryBootMenu();
  settings->bootPromptTimeout = PromptTimeout(settings->registryBootMenu);
  if (settings->registryBootMenu) settings->registryMenu = ReadRegistryBootMenu();
  // A new object replaces the old one; callers still holding the earlier pointer keep it alive.
  settings_ = std::move(settings);
  stamp_ = stamp;
  return settings_;
}
