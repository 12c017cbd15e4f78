#pragma once
// The Wake-on-LAN magic packet: six bytes 0xFF, then the terminal's MAC
// address sixteen times.
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kMagicPacketSize = 102;
using MagicPacket = std::array<std::uint8_t, kMagicPacketSize>;

MagicPacket BuildMagicPacket(const unsigned char (&mac)[6]);
