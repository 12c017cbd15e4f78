/*
 * Builds and parses discovery datagrams in a version-2 and a version-3 form, plus the wake-on-LAN
 * packet. The command word at offset 0 picks the form. In version 2 the text starts at 16; in
 * version 3 it starts at 64, and offset 16 holds the version word. Requests carry the server
 * address and one NUL-terminated search text. Replies either describe a target, with the MAC as 12
 * hex digits in version 2 or six raw bytes in version 3, or only repeat a command.
 */
#include "protocol/agent/discovery_datagram.h"

#include <algorithm>
#include <cstring>

#include "protocol/agent/agent_packet.h"

namespace {

constexpr std::size_t kTextOffsetV2 = 16;
constexpr std::size_t kTextOffsetV3 = 64;
constexpr std::size_t kVersionOffset = 16;
constexpr std::size_t kVendorOffset = 20;
constexpr std::size_t kMacOffset = 24;
constexpr std::size_t kMacBytes = 6;
constexpr std::size_t kMacDigits = 12;
constexpr std::uint32_t kVersion3Word = 0x03000000;
constexpr std::size_t kWakeRepeats = 16;

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  // i-- > 0 runs i from 3 down to 0, so the highest byte is shifted in first.
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | bytes[at + i];
  return value;
}

// The NUL-terminated text starting at `at`; no value without a NUL.
std::optional<std::string> terminated_text(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at >= bytes.size()) return std::nullopt;
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at);
  const auto end = std::find(begin, bytes.end(), std::uint8_t{0});
  // A text with no NUL before the datagram ends makes the caller reject the datagram.
  if (end == bytes.end()) return std::nullopt;
  return std::string(begin, end);
}

std::size_t text_offset(DiscoveryForm form) {
  return form == DiscoveryForm::version2 ? kTextOffsetV2 : kTextOffsetV3;
}

bool is_found_reply(std::int32_t command) {
  return command == kDiscoverByNameV2 || command == kDiscoverByNameV3 || command == kDiscoverByMacV2 ||
         command == kDiscoverByMacV3;
}

std::optional<DISCOVERY_REPLY> decode_version2_target(std::span<const std::uint8_t> bytes) {
  const auto name = terminated_text(bytes, kTextOffsetV2);
  if (!name) return std::nullopt;
  // The MAC text starts just past the name's NUL; a name "pc" at 16 puts it at 19.
  const auto mac = terminated_text(bytes, kTextOffsetV2 + name->size() + 1);
  if (!mac || mac->size() != kMacDigits) return std::nullopt;
  // The version-2 form has no vendor field, so the vendor id is set to -1.
  return DISCOVERY_REPLY{DISCOVERY_REPLY::Kind::target, kDiscoverReplyV2, *mac, *name, -1};
}

std::optional<DISCOVERY_REPLY> decode_version3_target(std::span<const std::uint8_t> bytes) {
  // The fixed fields before the name must all be present; a reply that ends right after them gives
  // an empty name.
  if (bytes.size() < kTextOffsetV3) return std::nullopt;
  AgentMac mac{};
  std::copy_n(bytes.begin() + kMacOffset, kMacBytes, mac.begin());
  // The name ends at its NUL or with the datagram.
  const auto begin = bytes.begin() + kTextOffsetV3;
  const std::string name(begin, std::find(begin, bytes.end(), std::uint8_t{0}));
  return DISCOVERY_REPLY{DISCOVERY_REPLY::Kind::target, kDiscoverReplyV3, AgentMacText(mac), name,
                         static_cast<std::int32_t>(get32(bytes, kVendorOffset))};
}

}  // namespace

DiscoveryForm DiscoveryFormOf(std::int32_t command) {
  // Any command other than the three version-3 codes, unknown ones included, counts as version 2.
  return command == kDiscoverAllV3 || command == kDiscoverByNameV3 || command == kDiscoverByMacV3
             ? DiscoveryForm::version3
             : DiscoveryForm::version2;
}

std::array<DISCOVERY_REQUEST, 2> DiscoveryRequests(DiscoverySearch search, std::uint32_t serverAddress,
                                                   const std::string& text) {
  std::int32_t v2 = kDiscoverAllV2;
  std::int32_t v3 = kDiscoverAllV3;
  if (search == DiscoverySearch::byName) {
    v2 = kDiscoverByNameV2;
    v3 = kDiscoverByNameV3;
  } else if (search == DiscoverySearch::byMac) {
    v2 = kDiscoverByMacV2;
    v3 = kDiscoverByMacV3;
  }
  // Both forms carry the same text, cut to kDiscoveryTextMax characters; a shorter text is kept
  // whole.
  const std::string cut = text.substr(0, kDiscoveryTextMax);
  return {DISCOVERY_REQUEST{v2, serverAddress, cut}, DISCOVERY_REQUEST{v3, serverAddress, cut}};
}

std::vector<std::uint8_t> EncodeDiscoveryRequest(const DISCOVERY_REQUEST& request) {
  const DiscoveryForm form = DiscoveryFormOf(request.command);
  const std::size_t at = text_offset(form);
  // The byte after the text stays zero and ends it; an empty text still gets its NUL, so a
  // version-2 request is at least 17 bytes.
  std::vector<std::uint8_t> bytes(at + request.text.size() + 1, 0);
  put32(bytes, 0, static_cast<std::uint32_t>(request.command));
  // The address goes out in network order: its first dotted number first.
  for (std::size_t i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(request.serverAddress >> (24 - 8 * i));
  if (form == DiscoveryForm::version3) put32(bytes, kVersionOffset, kVersion3Word);
  std::copy(request.text.begin(), request.text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

std::optional<DISCOVERY_REQUEST> DecodeDiscoveryRequest(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  DISCOVERY_REQUEST request;
  request.command = static_cast<std::int32_t>(get32(bytes, 0));
  const auto text = terminated_text(bytes, text_offset(DiscoveryFormOf(request.command)));
  if (!text) return std::nullopt;
  // Reads the address most significant byte first, mirroring the encoder; the text check above
  // already ensured at least 17 bytes, so bytes 4 to 7 exist.
  for (std::size_t i = 0; i < 4; ++i) request.serverAddress = (request.serverAddress << 8) | bytes[4 + i];
  request.text = *text;
  return request;
}

std::optional<DISCOVERY_REPLY> DecodeDiscoveryReply(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  const auto command = static_cast<std::int32_t>(get32(bytes, 0));
  if (command == kDiscoverReplyV2) return decode_version2_target(bytes);
  if (command == kDiscoverReplyV3) return decode_version3_target(bytes);
  DISCOVERY_REPLY reply;
  reply.command = command;
  // Any other command gives a reply without name or MAC: found when it repeats a by-name or by-MAC
  // search code, ignored otherwise.
  reply.kind = is_found_reply(command) ? DISCOVERY_REPLY::Kind::found : DISCOVERY_REPLY::Kind::ignored;
  return reply;
}

std::vector<std::uint8_t> EncodeDiscoveryReply(const DISCOVERY_REPLY& reply) {
  std::vector<std::uint8_t> bytes;
  if (reply.command == kDiscoverReplyV2) {
    bytes.assign(kTextOffsetV2, 0);
    bytes.insert(bytes.end(), reply.name.begin(), reply.name.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), reply.mac.begin(), reply.mac.end());
    bytes.push_back(0);
  } else if (reply.command == kDiscoverReplyV3) {
    bytes.assign(kTextOffsetV3, 0);
    put32(bytes, kVersionOffset, kVersion3Word);
    put32(bytes, kVendorOffset, static_cast<std::uint32_t>(reply.vendorId));
    // A MAC text that does not parse leaves the six MAC bytes zero.
    const AgentMac mac = ParseAgentMac(reply.mac).value_or(AgentMac{});
    std::copy(mac.begin(), mac.end(), bytes.begin() + kMacOffset);
    bytes.insert(bytes.end(), reply.name.begin(), reply.name.end());
    bytes.push_back(0);
  } else {
    // Any other command goes out as 16 zero bytes with only the command word filled in.
    bytes.assign(kTextOffsetV2, 0);
  }
  put32(bytes, 0, static_cast<std::uint32_t>(reply.command));
  // The command is written first, so a reply cut to kDiscoveryReplyMax bytes still starts with it.
  if (bytes.size() > kDiscoveryReplyMax) bytes.resize(kDiscoveryReplyMax);
  return bytes;
}

std::optional<std::vector<std::uint8_t>> WakeOnLanPacket(const std::string& macText) {
  const auto mac = ParseAgentMac(macText);
  if (!mac) return std::nullopt;
  std::vector<std::uint8_t> bytes(6, 0xFF);
  // Six 0xFF bytes followed by the MAC sixteen times: 6 + 16 * 6 = 102 bytes.
  for (std::size_t i = 0; i < kWakeRepeats; ++i) bytes.insert(bytes.end(), mac->begin(), mac->end());
  return bytes;
}
