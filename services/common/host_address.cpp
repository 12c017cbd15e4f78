/*
 * Converts between host names, IPv4 numbers and dotted text through the platform resolver, keeping
 * the numeric result codes that HostNameToIP's callers expect.
 */
#include "services/common/host_address.h"

#include "platform/fs/paths/this_host.h"
#include "platform/net/address.h"
#include "platform/net/resolve.h"
#include "platform/text/text.h"

namespace net = tolmira::net;
namespace text = tolmira::text;

int HostNameToIP(std::wstring_view name, DWORD& out) {
  const net::Ipv4LookupResult result = net::lookup_ipv4(text::narrow(name));
  switch (result.status) {
    case net::Ipv4Lookup::found:
      out = result.address;
      return kHostNameResolved;
    case net::Ipv4Lookup::not_ipv4:
      return kHostNameNotIPv4;
    case net::Ipv4Lookup::unknown:
      break;
  }
  // Only the unknown status breaks out of the switch, so it alone reaches this return.
  return kHostNameUnknown;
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
