#include "services/common/host_address.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "platform/fs/this_host.h"
#include "platform/net/address.h"
#include "platform/text/text.h"

namespace net = tolmira::net;
namespace text = tolmira::text;

int HostNameToIP(std::wstring_view name, DWORD& out) {
  const std::string host = text::narrow(name);
  if (host.empty() || host.find('\0') != std::string::npos) return kHostNameUnknown;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return kHostNameUnknown;
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    out = net::to_host_order(address->sin_addr.s_addr);
    return kHostNameResolved;
  }
  return kHostNameNotIPv4;
}

bool IsLocalAddress(DWORD ip_network_order) {
  if (ip_network_order == 0) return false;
  return tolmira::fs::is_this_host(text::widen(net::ipv4_text(net::to_host_order(ip_network_order))));
}

std::wstring IPToText(DWORD ip_host_order) { return text::widen(net::ipv4_text(ip_host_order)); }

bool GetBroadcastAddress(std::wstring_view ip, std::wstring_view mask, std::wstring& out) {
  const auto address = net::parse_ipv4(text::narrow(ip));
  const auto netmask = net::parse_ipv4(text::narrow(mask));
  if (!address || !netmask || *address == 0 || *netmask == 0) return false;
  out = IPToText((*address & *netmask) | ~*netmask);
  return true;
}
