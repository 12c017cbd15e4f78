/*
 * Maps the end-pause report to and from the general agent packet record, so the agent packet codec
 * does all byte layout work and the report is always encoded in the version-3 layout. The reply
 * starts from the received record, is encoded, then cut to 528 bytes with its payload zeroed. Only
 * the reply's status is read back, straight from bytes 12 to 15 without the codec.
 */
#include "protocol/agent/holdvane_packet.h"

#include <algorithm>

namespace {

// The status field's byte offset, the same +12 at which the report carries its error type.
constexpr std::size_t kStatusOffset = 12;

}  // namespace

AGENT_PACKET HoldvaneAgentPacket(const HOLDVANE_PACKET& packet) {
  AGENT_PACKET agent;
  agent.command = kHoldvaneCommand;
  agent.argument = packet.threadId;
  agent.count = packet.failedAttempts;
  agent.status = packet.errorType;
  agent.version = kAgentProtocolVersion3;
  agent.vendor_id = packet.vendorId;
  agent.mac = packet.mac;
  // Text past 260 bytes is dropped and no NUL is written here; the tests expect byte 64 + 260 of
  // the encoded report to be zero.
  const std::size_t length = std::min(packet.statusText.size(), kHoldvaneStatusTextMax);
  std::copy_n(packet.statusText.begin(), length, agent.payload.begin());
  return agent;
}

std::vector<std::uint8_t> EncodeHoldvanePacket(const HOLDVANE_PACKET& packet) {
  return EncodeAgentPacket(HoldvaneAgentPacket(packet), AgentLayout::version3);
}

HOLDVANE_PACKET HoldvaneFromAgentPacket(const AGENT_PACKET& agent) {
  HOLDVANE_PACKET packet;
  packet.threadId = agent.argument;
  packet.failedAttempts = agent.count;
  packet.errorType = agent.status;
  packet.vendorId = agent.vendor_id;
  packet.mac = agent.mac;
  // PayloadText stops at the first NUL, and substr then caps a longer received text at 260 bytes.
  packet.statusText = PayloadText(agent).substr(0, kHoldvaneStatusTextMax);
  return packet;
}

std::vector<std::uint8_t> EncodeHoldvaneReply(const AGENT_PACKET& received, std::int32_t status) {
  AGENT_PACKET reply = received;
  reply.status = status;
  // A received report keeps its own version field; a packet with any other command is answered
  // with the version-3 value.
  if (received.command != kHoldvaneCommand) reply.version = kAgentProtocolVersion3;
  std::vector<std::uint8_t> bytes = EncodeAgentPacket(reply, AgentLayout::version3);
  // Cutting the 576-byte encoding to 528 and zeroing from the payload offset (+64) leaves only the
  // header, with the new status at +12.
  bytes.resize(kHoldvaneReplySize);
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(kAgentPayloadOffset), bytes.end(), std::uint8_t{0});
  return bytes;
}

std::optional<std::int32_t> DecodeHoldvaneReplyStatus(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kStatusOffset + 4) return std::nullopt;
  std::uint32_t value = 0;
  // Counts i down from 3 to 0 and shifts each byte in below the earlier ones, so bytes 12 to 15
  // read little-endian: FF FF FF FF gives -1, the refused status.
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | bytes[kStatusOffset + i];
  return static_cast<std::int32_t>(value);
}
