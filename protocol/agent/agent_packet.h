#pragma once
// The agent's fixed-size TCP record in its two layouts, and the pure
// functions that turn it into bytes and back. Every integer on the wire is
// 32-bit little-endian; nothing here copies a struct onto the wire.
//
//   version 3 (576 bytes)              version 2 (528 bytes)
//   +0   command                       +0   command
//   +4   argument                      +4   argument
//   +8   count                         +8   count
//   +12  status                        +12  status
//   +16  version (0x03000000)          +16  payload (512)
//   +20  vendor id
//   +24  MAC (6 bytes, network order)
//   +30  reserved (2)
//   +32  OS kind
//   +36  reserved (28)
//   +64  payload (512)

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kAgentPacketSize = 576;
inline constexpr std::size_t kAgentPacketSizeV2 = 528;
inline constexpr std::size_t kAgentPayloadSize = 512;
inline constexpr std::size_t kAgentPayloadOffset = 64;
inline constexpr std::size_t kAgentPayloadOffsetV2 = 16;
inline constexpr std::size_t kAgentVersionOffset = 16;

inline constexpr std::uint32_t kAgentProtocolVersion3 = 0x03000000;
inline constexpr std::uint32_t kAgentProtocolVersion2 = 0x02000000;

enum class AgentLayout { version3, version2 };

// The layout that a protocol version word selects (version 2 for
// kAgentProtocolVersion2, version 3 otherwise).
AgentLayout AgentLayoutFor(std::uint32_t protocol_version);
std::size_t AgentPacketSize(AgentLayout layout);

using AgentMac = std::array<std::uint8_t, 6>;

// One packet as a record. The version-2 layout carries only the first four
// fields and the payload; encoding a record in that layout drops the rest.
struct AGENT_PACKET {
  std::int32_t command = 0;
  std::int32_t argument = 0;
  std::int32_t count = 0;
  std::int32_t status = 0;
  std::uint32_t version = 0;
  std::int32_t vendor_id = 0;
  AgentMac mac{};
  std::array<std::uint8_t, 2> reserved_after_mac{};
  std::int32_t os_kind = 0;
  std::array<std::uint8_t, 28> reserved_after_os{};
  std::array<std::uint8_t, kAgentPayloadSize> payload{};

  bool operator==(const AGENT_PACKET&) const = default;
};

// The bytes of `packet` in `layout` (576 or 528 bytes).
std::vector<std::uint8_t> EncodeAgentPacket(const AGENT_PACKET& packet, AgentLayout layout);

// The record held by exactly one packet of `layout`; no value when `bytes`
// is not of the layout's size.
std::optional<AGENT_PACKET> DecodeAgentPacket(std::span<const std::uint8_t> bytes, AgentLayout layout);

// A packet read over `base`: the received bytes replace the start of
// `base`'s encoding in `layout`, and the bytes that did not arrive keep
// `base`'s values. Bytes beyond the layout's size are ignored. Fields that
// the layout does not carry keep `base`'s values.
AGENT_PACKET OverlayAgentPacket(const AGENT_PACKET& base, std::span<const std::uint8_t> received,
                                AgentLayout layout);

// A record whose every byte is `fill` (0xFF marks "not received").
AGENT_PACKET FilledAgentPacket(std::uint8_t fill);

// Payload texts: 8-bit strings, each followed by a NUL byte.

// Writes `texts` one after another, each with its NUL, and zeroes the rest
// of the payload. Returns false (payload untouched) when they do not fit
// into the 512 bytes.
bool SetPayloadTexts(AGENT_PACKET& packet, std::span<const std::string_view> texts);
inline bool SetPayloadTexts(AGENT_PACKET& packet, std::initializer_list<std::string_view> texts) {
  return SetPayloadTexts(packet, std::span<const std::string_view>(texts.begin(), texts.size()));
}

// The `index`-th NUL-terminated text of the payload (0 is the first); a text
// not terminated within the payload ends at the payload's end; an index
// beyond the payload gives an empty text.
std::string PayloadText(const AGENT_PACKET& packet, std::size_t index = 0);

// MAC addresses as text: 12 upper-case hexadecimal digits.
std::string AgentMacText(const AgentMac& mac);
// 12 hexadecimal digits in either case; no value for anything else.
std::optional<AgentMac> ParseAgentMac(std::string_view text);
