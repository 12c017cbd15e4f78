/*
 * Finds the interface of this machine whose link-layer address equals the agent's MAC and records
 * its name as the terminal's first network card in the registry. When no interface matches, it
 * removes any name left from an earlier start. InterfaceWithMac walks the getifaddrs list once,
 * and WriteFirstNetworkCard only consumes its result.
 */
#include "terminal/agent/terminal/terminal_network_card.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace reg = tolmira::registry;

namespace {

constexpr const wchar_t* kServiceNameValue = L"ServiceName";

}  // namespace

std::string InterfaceWithMac(const AgentMac& mac) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  // The list is freed on every return, including the early return from inside the loop.
  const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owned(list, &::freeifaddrs);
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // Only AF_PACKET entries carry a hardware address, so the IP entries of the same interface are
    // skipped.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // The length is compared first, so a longer or shorter address never matches by its prefix.
    if (link->sll_halen == mac.size() && std::memcmp(link->sll_addr, mac.data(), mac.size()) == 0) {
      return entry->ifa_name;
    }
  }
  return {};
}

LONG WriteFirstNetworkCard(const AgentMac& mac) {
  const std::string card = InterfaceWithMac(mac);
  if (!card.empty()) {
    return reg::write_string(reg::HKEY_LOCAL_MACHINE, kFirstNetworkCardKey, kServiceNameValue,
                             tolmira::text::widen(card));
  }
  reg::Key key;
  if (key.open(reg::Key(reg::HKEY_LOCAL_MACHINE), kFirstNetworkCardKey, reg::KEY_ALL_ACCESS) != ERROR_SUCCESS) {
    // A missing key holds no name, which is already the wanted state.
    return ERROR_SUCCESS;
  }
  const LONG deleted = key.delete_value(kServiceNameValue);
  // A value that is already absent counts as removed.
  return deleted == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : deleted;
}
