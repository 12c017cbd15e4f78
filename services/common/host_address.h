#pragma once
// Host names and IPv4 texts of the service routines.
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

// HostNameToIP results. (1, "the network cannot be started", does not occur
// on this platform.)
inline constexpr int kHostNameResolved = 0;
inline constexpr int kHostNameUnknown = 2;
inline constexpr int kHostNameNotIPv4 = 3;

// Resolves a host name (or dotted address): 0 with its first IPv4 address in
// host byte order in `out`; 2 when the name is unknown (or empty); 3 when the
// host has addresses, none of them IPv4.
int HostNameToIP(std::wstring_view name, DWORD& out);

// True when the IPv4 address, in network byte order, is one of this
// computer's: the loopback address or that of an interface that is up.
bool IsLocalAddress(DWORD ip_network_order);

// "%u.%u.%u.%u" of an IPv4 address in host byte order.
std::wstring IPToText(DWORD ip_host_order);

// (ip AND mask) OR NOT mask as dotted text into `out`. False, `out`
// untouched, when either text is not a dotted IPv4 address or is 0.0.0.0.
bool GetBroadcastAddress(std::wstring_view ip, std::wstring_view mask, std::wstring& out);
// The same routine under the name that the database server's callers use.
inline bool BroadcastAddress(std::wstring_view ip, std::wstring_view mask, std::wstring& out) {
  return GetBroadcastAddress(ip, mask, out);
}
