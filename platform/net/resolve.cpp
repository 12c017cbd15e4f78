#include "platform/net/resolve.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <string>

#include "platform/net/address.h"

namespace tolmira::net {

std::optional<std::uint32_t> resolve_ipv4(std::string_view name) {
  if (auto dotted = parse_ipv4(name)) return dotted;
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(std::string(name).c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  return to_host_order(address->sin_addr.s_addr);
}

}  // namespace tolmira::net
