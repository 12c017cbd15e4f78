#pragma once
// Host names to IPv4 addresses.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolmira::net {

// A dotted IPv4 address as it stands, else the first IPv4 address that the
// system's resolver (hosts file, DNS) gives for the name; none when the name
// is empty or unknown or has no IPv4 address. Host order.
std::optional<std::uint32_t> resolve_ipv4(std::string_view name);

}  // namespace tolmira::net
