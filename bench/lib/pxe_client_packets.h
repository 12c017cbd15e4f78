#pragma once
// The requests of a PXE client as the benchmarks' load generators send them
// (written apart from the project's own PXE code, which they measure): a
// DHCPDISCOVER from an x86 BIOS client with UNDI 2.1, and its boot-server
// DHCPREQUEST for one boot item.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bench_pxe {

inline constexpr std::uint16_t kServerPort = 67;
inline constexpr std::uint16_t kClientPort = 68;
inline constexpr std::uint16_t kBootServerPort = 4011;
inline constexpr std::size_t kHeaderBytes = 236;
inline constexpr std::array<std::uint8_t, 4> kMagicCookie{99, 130, 83, 99};
inline constexpr char kClassId[] = "PXEClient:Arch:00000:UNDI:002001";
inline constexpr std::uint8_t kDiscover = 1;
inline constexpr std::uint8_t kRequest = 3;

using Mac = std::array<std::uint8_t, 6>;

// The MAC of client `n`: 02 (locally administered) then the number.
inline Mac MacOf(std::uint32_t n) {
  return {0x02, 0x00, static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

inline std::uint32_t Read32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         bytes[3];
}

inline std::uint32_t XidOf(const std::uint8_t* packet) { return Read32(packet + 4); }

// A request of `messageType` with the client's address `ciaddr` (host
// order, 0 before it has one); with a boot item, option 43 asks for that
// server type, layer 0.
inline std::vector<std::uint8_t> PxeRequest(std::uint8_t messageType, std::uint32_t xid, const Mac& mac,
                                            std::uint32_t ciaddr = 0,
                                            std::optional<std::uint16_t> bootItem = std::nullopt) {
  std::vector<std::uint8_t> packet;
  packet.reserve(kHeaderBytes + 128);
  packet.resize(kHeaderBytes, 0);
  packet[0] = 1;  // BOOTREQUEST
  packet[1] = 1;  // Ethernet
  packet[2] = 6;
  for (int i = 0; i < 4; ++i) {
    packet[4 + i] = static_cast<std::uint8_t>(xid >> (24 - 8 * i));
    packet[12 + i] = static_cast<std::uint8_t>(ciaddr >> (24 - 8 * i));
  }
  if (ciaddr == 0) packet[10] = 0x80;  // broadcast flag
  std::copy(mac.begin(), mac.end(), packet.begin() + 28);
  packet.insert(packet.end(), kMagicCookie.begin(), kMagicCookie.end());
  packet.insert(packet.end(), {53, 1, messageType});
  packet.insert(packet.end(), {93, 2, 0, 0});     // client architecture: x86 BIOS
  packet.insert(packet.end(), {94, 3, 1, 2, 1});  // network interface: UNDI 2.1
  packet.insert(packet.end(), {97, 17, 0});       // client machine id
  packet.insert(packet.end(), 16, 0x11);
  if (bootItem) {
    // Sub-option 71, the boot item: its type and layer 0.
    packet.insert(packet.end(), {43, 7, 71, 4, static_cast<std::uint8_t>(*bootItem >> 8),
                                 static_cast<std::uint8_t>(*bootItem), 0, 0, 255});
  }
  packet.push_back(60);
  packet.push_back(static_cast<std::uint8_t>(sizeof(kClassId) - 1));
  packet.insert(packet.end(), kClassId, kClassId + sizeof(kClassId) - 1);
  packet.push_back(255);
  return packet;
}

inline std::vector<std::uint8_t> Discover(std::uint32_t xid, const Mac& mac) { return PxeRequest(kDiscover, xid, mac); }

}  // namespace bench_pxe
