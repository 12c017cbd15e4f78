#pragma once
// The UDP datagrams of agent discovery, as pure functions from bytes to a
// record and back. Integers are 32-bit little-endian.
//
// Request (to UDP port 44957), sent in both forms, the version-2 form first:
//   version 2: +0 command; +4 server IPv4 (network order); +8 8 zero bytes;
//              +16 text and NUL                         (17 + text length)
//   version 3: +0 command; +4 server IPv4; +8 8 zero bytes; +16 0x03000000;
//              +20 44 zero bytes; +64 text and NUL      (65 + text length)
// Reply (to UDP port 44956), at most 576 bytes:
//   600  version-2 answer to a general request: +16 name, NUL, MAC (exactly
//        12 characters), NUL
//   650  version-3 answer to a general request: +20 vendor id; +24 MAC
//        (6 bytes); +64 name
//   800, 825, 850, 875  an agent recognised its name or MAC (only the
//        datagram's source address counts)

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Request commands.
inline constexpr std::int32_t kDiscoverAllV2 = 500;
inline constexpr std::int32_t kDiscoverAllV3 = 550;
inline constexpr std::int32_t kDiscoverByNameV2 = 800;
inline constexpr std::int32_t kDiscoverByNameV3 = 825;
inline constexpr std::int32_t kDiscoverByMacV2 = 850;
inline constexpr std::int32_t kDiscoverByMacV3 = 875;
// Reply commands of a general request.
inline constexpr std::int32_t kDiscoverReplyV2 = 600;
inline constexpr std::int32_t kDiscoverReplyV3 = 650;

inline constexpr std::size_t kDiscoveryTextMax = 511;
inline constexpr std::size_t kDiscoveryReplyMax = 576;

enum class DiscoverySearch { all, byName, byMac };
enum class DiscoveryForm { version2, version3 };

struct DISCOVERY_REQUEST {
  std::int32_t command = 0;
  std::uint32_t serverAddress = 0;  // host order
  std::string text;                 // empty, a name or a 12-digit MAC

  bool operator==(const DISCOVERY_REQUEST&) const = default;
};

// The two requests of a search, version-2 form first; the text is cut to
// kDiscoveryTextMax bytes.
std::array<DISCOVERY_REQUEST, 2> DiscoveryRequests(DiscoverySearch search, std::uint32_t serverAddress,
                                                   const std::string& text);
// The form a request command belongs to (version 3 for 550, 825 and 875).
DiscoveryForm DiscoveryFormOf(std::int32_t command);

std::vector<std::uint8_t> EncodeDiscoveryRequest(const DISCOVERY_REQUEST& request);
// No value for a datagram too short for its form or whose text has no NUL.
std::optional<DISCOVERY_REQUEST> DecodeDiscoveryRequest(std::span<const std::uint8_t> bytes);

struct DISCOVERY_REPLY {
  enum class Kind { target, found, ignored };
  Kind kind = Kind::ignored;
  std::int32_t command = 0;
  std::string mac;   // target: 12 upper-case hexadecimal digits (version 2: as received)
  std::string name;  // target
  std::int32_t vendorId = -1;

  bool operator==(const DISCOVERY_REPLY&) const = default;
};

// The reply held by a datagram: kind `ignored` for a command that is not a
// reply; no value for a reply that cannot be read (too short, a name without
// its NUL, a version-2 MAC that is not 12 characters).
std::optional<DISCOVERY_REPLY> DecodeDiscoveryReply(std::span<const std::uint8_t> bytes);
// The datagram of a reply, as an agent sends it (a version-3 MAC that is not
// 12 hexadecimal digits is sent as zero bytes).
std::vector<std::uint8_t> EncodeDiscoveryReply(const DISCOVERY_REPLY& reply);

// The Wake-on-LAN magic packet: 6 bytes 0xFF and the MAC 16 times (102
// bytes); no value for a MAC text that is not 12 hexadecimal digits.
std::optional<std::vector<std::uint8_t>> WakeOnLanPacket(const std::string& macText);
