/*
 * Converts IPv4 addresses between dotted text, 32-bit numbers in host order and socket addresses.
 * parse_ipv4 shifts one byte per part into the number from the top. ipv4_text takes the bytes back
 * out in the same order. make_sockaddr swaps to network order only when it fills the socket
 * structure.
 */
#include "platform/net/address.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace tolmira::net {

std::optional<std::uint32_t> parse_ipv4(std::string_view dotted) {
  std::uint32_t result = 0;
  const char* p = dotted.data();
  const char* end = dotted.data() + dotted.size();
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
    const char* digits = p;
    while (p != end && *p >= '0' && *p <= '9' && p - digits < 4) ++p;
    // Scanning stops after four digits. That is enough to reject an over-long part such as "1234"
    // while still accepting one to three digits. Leading zeros pass, so "010" reads as 10.
    const auto length = p - digits;
    if (length == 0 || length > 3) return std::nullopt;
    unsigned value = 0;
    std::from_chars(digits, p, value);
    if (value > 255) return std::nullopt;
    result = (result << 8) | value;
  }
  if (p != end) return std::nullopt;
  return result;
}

std::string ipv4_text(std::uint32_t host_order) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((host_order >> shift) & 0xFF);
  }
  return text;
}

std::uint32_t to_network_order(std::uint32_t host_order) { return htonl(host_order); }
std::uint32_t to_host_order(std::uint32_t network_order) { return ntohl(network_order); }

sockaddr_in make_sockaddr(std::uint32_t host_order, std::uint16_t port) {
  sockaddr_in address;
  // Zeroing the whole structure also clears the padding bytes that the assignments below leave
  // untouched.
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(host_order);
  return address;
}

}  // namespace tolmira::net
