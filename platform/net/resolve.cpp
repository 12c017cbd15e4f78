#include "platform/net/resolve.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <string>

#include "platform/net/address.h"

namespace tolmira::net {

Ipv4LookupResult lookup_ipv4(std::string_view name) {
  if (auto dotted = parse_ipv4(name)) return {Ipv4Lookup::found, *dotted};
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;  // every family, to tell a name without IPv4 from an unknown one
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(std::string(name).c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return {};
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    return {Ipv4Lookup::found, to_host_order(address->sin_addr.s_addr)};
  }
  return {Ipv4Lookup::not_ipv4, 0};
}

std::optional<std::uint32_t> resolve_ipv4(std::string_view name) {
  const Ipv4LookupResult result = lookup_ipv4(name);
  if (result.status != Ipv4Lookup::found) return std::nullopt;
  return result.address;
}

}  // namespace tolmira::net
