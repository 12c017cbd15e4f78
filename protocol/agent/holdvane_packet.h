#pragma once
// The end-pause report that Holdvane sends to the server's end-pause
// listener after the terminal restarted, and the listener's reply. The
// report has the version-3 agent packet layout (576 bytes):
//
//   +0  command 4800          +16 version 0x03000000
//   +4  waiting thread id     +20 vendor id (0 when unknown)
//   +8  failed attempts       +24 MAC (6 bytes, network order)
//   +12 error type (0 = ok)   +64 status text (8-bit, NUL-padded, 512 bytes)
//
// The reply is the first 528 bytes of the received packet with the status
// field (+12) set and bytes 64 to 527 zero.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/agent/agent_packet.h"

inline constexpr std::int32_t kHoldvaneCommand = 4800;
inline constexpr std::size_t kHoldvanePacketSize = kAgentPacketSize;
inline constexpr std::size_t kHoldvaneReplySize = 528;
// The longest status text that is sent.
inline constexpr std::size_t kHoldvaneStatusTextMax = 260;

// Reply statuses: the report was taken by a waiting object; refused; the
// packet was not an end-pause report.
inline constexpr std::int32_t kHoldvaneTaken = kHoldvaneCommand;
inline constexpr std::int32_t kHoldvaneRefused = -1;
inline constexpr std::int32_t kHoldvaneNotAReport = 5300;

// The TCP port of the end-pause listener.
inline constexpr std::uint16_t kHoldvanePort = 44955;

struct HOLDVANE_PACKET {
  std::int32_t threadId = 0;
  std::int32_t failedAttempts = 0;
  std::int32_t errorType = 0;
  std::int32_t vendorId = 0;
  AgentMac mac{};
  std::string statusText;  // at most kHoldvaneStatusTextMax bytes are sent

  bool operator==(const HOLDVANE_PACKET&) const = default;
};

// The 576 bytes of the report (command 4800, version 0x03000000).
std::vector<std::uint8_t> EncodeHoldvanePacket(const HOLDVANE_PACKET& packet);

// The report as an agent packet record, as the listener hands it over.
AGENT_PACKET HoldvaneAgentPacket(const HOLDVANE_PACKET& packet);

// The report held by an agent packet record: the status text ends at the
// first NUL or at kHoldvaneStatusTextMax bytes.
HOLDVANE_PACKET HoldvaneFromAgentPacket(const AGENT_PACKET& packet);

// The reply to `received` with `status` in its status field. For a packet
// that is not a report the version field is set to 0x03000000 too.
std::vector<std::uint8_t> EncodeHoldvaneReply(const AGENT_PACKET& received, std::int32_t status);

// The status field of a reply; no value when fewer than 16 bytes arrived.
std::optional<std::int32_t> DecodeHoldvaneReplyStatus(std::span<const std::uint8_t> bytes);
