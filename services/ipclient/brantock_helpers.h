#pragma once
// Small routines of the library: MAC text, backslash doubling for REGEDIT4
// text, and the server's own IPv4 address.

#include <cstddef>
#include <cstdint>

#include "protocol/agent/agent_packet.h"

// The six bytes as 12 upper-case hexadecimal digits and a terminator; false
// (nothing written) when `outSize` is below 13.
bool MacText(const AgentMac& mac, wchar_t* out, std::size_t outSize);

// Copies `in` into `out` with every backslash doubled. 0 on success; -1 when
// an argument is missing; -2 when the result and its terminator need more
// than `outSize` characters.
int DoubleBackslashes(const wchar_t* in, wchar_t* out, std::size_t outSize);

// The server's IPv4 address in host order as the terminals should reach it
// (the platform's local address, see platform/net/local_address.h): for
// discovery requests, cached after the first success, 0 when none is found;
// and, read afresh each time, for the pause files, 0 when none is found.
std::uint32_t LocalDiscoveryAddress();
std::uint32_t LocalInterfaceAddress();
