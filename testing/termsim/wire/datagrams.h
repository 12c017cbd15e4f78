#pragma once
// The two datagrams a managed terminal sees besides SNMP: the discovery
// probe ("PryxyrP" 01 01 00 00), which it answers, and the Wake-on-LAN magic
// packet (6 bytes 0xFF, then its MAC 16 times).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmira::termsim {

using Mac = std::array<std::uint8_t, 6>;

inline constexpr std::string_view kProbeMagic = "PryxyrP";
inline constexpr std::size_t kMagicPacketSize = 102;

// 12 hexadecimal digits, optionally in pairs separated by ':' or '-'.
std::optional<Mac> parse_mac(std::string_view text);
// 12 upper-case hexadecimal digits.
std::string mac_text(const Mac& mac);

// True for a datagram that begins with the probe's magic.
bool is_discovery_probe(std::string_view datagram);
// The terminal's answer: the magic, 01 02 00 00, then its MAC.
std::string discovery_reply(const Mac& mac);

// The magic packet that wakes `mac`, and the MAC a datagram wakes (none when
// it is not a well-formed magic packet).
std::string magic_packet(const Mac& mac);
std::optional<Mac> magic_packet_target(std::string_view datagram);

}  // namespace tolmira::termsim
