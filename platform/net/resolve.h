#pragma once
// Host names to IPv4 addresses.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolmira::net {

enum class Ipv4Lookup {
  found,     // the name has an IPv4 address
  unknown,   // the name is empty, malformed or unknown to the resolver
  not_ipv4,  // the name is known, but has no IPv4 address
};

struct Ipv4LookupResult {
  Ipv4Lookup status = Ipv4Lookup::unknown;
  std::uint32_t address = 0;  // host order; set when found
};

// A dotted IPv4 address as it stands, else the first IPv4 address that the
// system's resolver (hosts file, DNS) gives for the name. This machine's own
// names are never unknown, as on Windows: when the resolver does not know
// them, "localhost" gives the loopback address and the host name (short or
// whole) the first address of an interface that is up and not loopback, or
// the loopback address when there is none.
Ipv4LookupResult lookup_ipv4(std::string_view name);

// The address of lookup_ipv4; none when the name is empty or unknown or has
// no IPv4 address. Host order.
std::optional<std::uint32_t> resolve_ipv4(std::string_view name);

}  // namespace tolmira::net
