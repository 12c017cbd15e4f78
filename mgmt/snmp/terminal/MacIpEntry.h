#pragma once
// The address record of a terminal, as every call into the management
// libraries takes it.
#include <cstddef>
#include <cstdint>

// mac: the MAC address in address order; ip: the IPv4 address in network
// byte order (0: none known yet); time: the last sighting, seconds since
// 1970 (kept by the management service).
struct MacIpEntry {
  unsigned char mac[6];
  std::uint32_t ip;
  std::int32_t time;
};
static_assert(sizeof(MacIpEntry) == 16 && offsetof(MacIpEntry, ip) == 8, "MacIpEntry crosses library boundaries");
