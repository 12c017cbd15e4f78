#include "platform/net/resolve.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <string>

#include "platform/fs/paths/this_host.h"
#include "platform/net/address.h"
#include "platform/net/local_address.h"
#include "platform/text/ascii_case.h"
#include "platform/text/text.h"

namespace tolmira::net {
namespace {

// This machine's own names resolve even where neither the hosts file nor a
// name server knows them (an installation without /etc/hosts, a machine
// outside any DNS zone): "localhost" to the loopback address, the host name
// to the first address of an interface, else the loopback address.
std::optional<std::uint32_t> own_name_address(std::string_view name) {
  const std::wstring wide = text::widen(name);
  if (!fs::is_this_host(wide)) return std::nullopt;
  if (text::ascii_iequals(wide, L"localhost")) return kLoopback;
  return local_ipv4_address().value_or(kLoopback);
}

Ipv4LookupResult resolver_lookup(std::string_view name) {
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

}  // namespace

Ipv4LookupResult lookup_ipv4(std::string_view name) {
  const Ipv4LookupResult found = resolver_lookup(name);
  if (found.status != Ipv4Lookup::unknown) return found;
  if (const auto own = own_name_address(name)) return {Ipv4Lookup::found, *own};
  return found;
}

std::optional<std::uint32_t> resolve_ipv4(std::string_view name) {
  const Ipv4LookupResult result = lookup_ipv4(name);
  if (result.status != Ipv4Lookup::found) return std::nullopt;
  return result.address;
}

}  // namespace tolmira::net
