/*
 * Finds the IPv4 address and host name of this machine. A configured override is taken when it
 * parses as a dotted address. Otherwise first_interface_address walks the getifaddrs list and
 * takes the first IPv4 interface that is up and not loopback. local_ipv4_text formats the same
 * result as text.
 */
#include "platform/net/local_address.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <climits>

#include "platform/net/address.h"

namespace tolmira::net {

namespace {

std::optional<std::uint32_t> first_interface_address() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::uint32_t> found;
  // The loop ends as soon as an address is found, so the list's own order decides which interface
  // wins.
  for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
    // Some entries carry no address at all, and the others may belong to other families.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    found = to_host_order(address->sin_addr.s_addr);
  }
  // The list is freed whether or not a match was found.
  freeifaddrs(list);
  return found;
}

}  // namespace

std::optional<std::uint32_t> local_ipv4_address(std::string_view override_value) {
  // An empty or malformed override fails to parse and falls through to the interface scan.
  if (auto configured = parse_ipv4(override_value)) return configured;
  return first_interface_address();
}

std::optional<std::string> local_ipv4_text(std::string_view override_value) {
  if (auto address = local_ipv4_address(override_value)) return ipv4_text(*address);
  return std::nullopt;
}

std::optional<std::string> local_host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  // Passing one byte less than the buffer keeps its last byte zero, so the name stays terminated
  // even when truncated.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
  return std::string(name);
}

}  // namespace tolmira::net
