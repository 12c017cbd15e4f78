// Fuzz entry for the end-pause report and its reply: any bytes must decode
// without fault, and a report that decodes must encode back to a report
// with the same fields.

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/agent/holdvane_packet.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  require(DecodeHoldvaneReplyStatus(input).has_value() == (size >= 16));
  const auto agent = DecodeAgentPacket(input, AgentLayout::version3);
  if (!agent) return 0;
  const HOLDVANE_PACKET report = HoldvaneFromAgentPacket(*agent);
  require(report.statusText.size() <= kHoldvaneStatusTextMax);
  const auto again = DecodeAgentPacket(EncodeHoldvanePacket(report), AgentLayout::version3);
  require(again && HoldvaneFromAgentPacket(*again) == report);
  const auto reply = EncodeHoldvaneReply(*agent, kHoldvaneRefused);
  require(reply.size() == kHoldvaneReplySize && DecodeHoldvaneReplyStatus(reply) == kHoldvaneRefused);
  return 0;
}
