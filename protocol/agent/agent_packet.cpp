/*
 * Encodes and decodes the agent record byte by byte in either layout, reads and writes the
 * NUL-separated texts of its payload, and turns MAC addresses into hex text and back. Encoding
 * writes each field at its fixed offset into a zero-filled buffer. decode_into reads the same
 * offsets back. DecodeAgentPacket uses it for an exact-size buffer, and OverlayAgentPacket for a
 * partial reception laid over a base record's encoding.
 */
#include "protocol/agent/agent_packet.h"

#include <algorithm>
#include <cstring>

namespace {

void put32(std::uint8_t* at, std::uint32_t value) {
  // Low byte first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* at) {
  std::uint32_t value = 0;
  // Shifts in the highest byte first, so 78 56 34 12 gives back 0x12345678.
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

std::int32_t get32s(const std::uint8_t* at) { return static_cast<std::int32_t>(get32(at)); }

template <std::size_t N>
void put_bytes(std::uint8_t* at, const std::array<std::uint8_t, N>& bytes) {
  std::copy(bytes.begin(), bytes.end(), at);
}

template <std::size_t N>
void get_bytes(const std::uint8_t* at, std::array<std::uint8_t, N>& bytes) {
  std::copy(at, at + N, bytes.begin());
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

AgentLayout AgentLayoutFor(std::uint32_t protocol_version) {
  // Only the exact version-2 word selects the shorter layout; any other word, 0 included, selects
  // version 3.
  return protocol_version == kAgentProtocolVersion2 ? AgentLayout::version2 : AgentLayout::version3;
}

std::size_t AgentPacketSize(AgentLayout layout) {
  return layout == AgentLayout::version3 ? kAgentPacketSize : kAgentPacketSizeV2;
}

std::vector<std::uint8_t> EncodeAgentPacket(const AGENT_PACKET& packet, AgentLayout layout) {
  std::vector<std::uint8_t> bytes(AgentPacketSize(layout), 0);
  std::uint8_t* p = bytes.data();
  put32(p + 0, static_cast<std::uint32_t>(packet.command));
  put32(p + 4, static_cast<std::uint32_t>(packet.argument));
  put32(p + 8, static_cast<std::uint32_t>(packet.count));
  put32(p + 12, static_cast<std::uint32_t>(packet.status));
  // Version 2 has only the four integers, with its payload right after them at offset 16.
  if (layout == AgentLayout::version2) {
    put_bytes(p + kAgentPayloadOffsetV2, packet.payload);
    return bytes;
  }
  put32(p + 16, packet.version);
  put32(p + 20, static_cast<std::uint32_t>(packet.vendor_id));
  put_bytes(p + 24, packet.mac);
  put_bytes(p + 30, packet.reserved_after_mac);
  put32(p + 32, static_cast<std::uint32_t>(packet.os_kind));
  put_bytes(p + 36, packet.reserved_after_os);
  put_bytes(p + kAgentPayloadOffset, packet.payload);
  return bytes;
}

namespace {

// Decodes the fields that `layout` carries into `packet`, leaving the others.
void decode_into(AGENT_PACKET& packet, const std::uint8_t* p, AgentLayout layout) {
  packet.command = get32s(p + 0);
  packet.argument = get32s(p + 4);
  packet.count = get32s(p + 8);
  packet.status = get32s(p + 12);
  if (layout == AgentLayout::version2) {
    get_bytes(p + kAgentPayloadOffsetV2, packet.payload);
    return;
  }
  packet.version = get32(p + 16);
  packet.vendor_id = get32s(p + 20);
  get_bytes(p + 24, packet.mac);
  get_bytes(p + 30, packet.reserved_after_mac);
  packet.os_kind = get32s(p + 32);
  get_bytes(p + 36, packet.reserved_after_os);
  get_bytes(p + kAgentPayloadOffset, packet.payload);
}

}  // namespace

std::optional<AGENT_PACKET> DecodeAgentPacket(std::span<const std::uint8_t> bytes, AgentLayout layout) {
  if (bytes.size() != AgentPacketSize(layout)) return std::nullopt;
  AGENT_PACKET packet;
  decode_into(packet, bytes.data(), layout);
  return packet;
}

AGENT_PACKET OverlayAgentPacket(const AGENT_PACKET& base, std::span<const std::uint8_t> received,
                                AgentLayout layout) {
  std::vector<std::uint8_t> bytes = EncodeAgentPacket(base, layout);
  // Bytes beyond the layout's size are dropped. For example, 10 received bytes in version 3
  // replace command, argument and the low two bytes of count, whose high two keep base's bytes.
  const std::size_t n = std::min(received.size(), bytes.size());
  std::copy_n(received.begin(), n, bytes.begin());
  // Starting from base keeps the fields that the version-2 layout does not carry.
  AGENT_PACKET packet = base;
  decode_into(packet, bytes.data(), layout);
  return packet;
}

AGENT_PACKET FilledAgentPacket(std::uint8_t fill) {
  const std::vector<std::uint8_t> bytes(kAgentPacketSize, fill);
  // The buffer has the exact version-3 size, so decoding cannot fail; with 0xFF every signed field
  // reads -1 and version reads 0xFFFFFFFF.
  return *DecodeAgentPacket(bytes, AgentLayout::version3);
}

bool SetPayloadTexts(AGENT_PACKET& packet, std::span<const std::string_view> texts) {
  std::size_t needed = 0;
  for (std::string_view text : texts) needed += text.size() + 1;
  // The size is checked before anything is written, so a failure leaves the payload untouched;
  // {"ab", "c"} needs 3 + 2 = 5 bytes.
  if (needed > kAgentPayloadSize) return false;
  packet.payload.fill(0);
  std::size_t at = 0;
  for (std::string_view text : texts) {
    // The zero fill already holds the NUL that ends each text.
    std::copy(text.begin(), text.end(), packet.payload.begin() + static_cast<std::ptrdiff_t>(at));
    at += text.size() + 1;
  }
  return true;
}

std::string PayloadText(const AGENT_PACKET& packet, std::size_t index) {
  auto begin = packet.payload.begin();
  const auto end = packet.payload.end();
  // Each step skips one text and its NUL; running out of payload leaves begin at end, which yields
  // an empty text.
  for (std::size_t i = 0; i < index && begin != end; ++i) {
    begin = std::find(begin, end, std::uint8_t{0});
    if (begin != end) ++begin;
  }
  return std::string(begin, std::find(begin, end, std::uint8_t{0}));
}

std::string AgentMacText(const AgentMac& mac) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t byte : mac) {
    text += kDigits[byte >> 4];
    // High nibble first: 0x3A becomes "3A".
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::optional<AgentMac> ParseAgentMac(std::string_view text) {
  if (text.size() != 12) return std::nullopt;
  AgentMac mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    const int high = hex_digit(text[2 * i]);
    const int low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "3a" gives 3 * 16 + 10 = 58.
    mac[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return mac;
}
