#pragma once
// IPv4 address conversions. Addresses are held as 32-bit numbers in host
// byte order (the first number of the dotted form is the most significant
// byte); conversion to network order happens only at the socket boundary.

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmira::net {

// "a.b.c.d" with four decimal numbers of 0..255 and nothing else; no value
// for anything else (including an empty text).
std::optional<std::uint32_t> parse_ipv4(std::string_view dotted);

// The dotted form of a host-order address.
std::string ipv4_text(std::uint32_t host_order);

std::uint32_t to_network_order(std::uint32_t host_order);
std::uint32_t to_host_order(std::uint32_t network_order);

// A socket address for a host-order address and a port.
sockaddr_in make_sockaddr(std::uint32_t host_order, std::uint16_t port);

inline constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1
inline constexpr std::uint32_t kAnyAddress = 0;

}  // namespace tolmira::net
