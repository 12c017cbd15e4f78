// Fuzz entry for the agent packet decoder: any bytes, in either layout, must
// decode without fault, and what decodes must encode back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/agent/agent_packet.h"

namespace {

// Traps when a property fails, so the fuzzer records the input as a crash even in builds without
// assertions.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_layout(std::span<const std::uint8_t> input, AgentLayout layout) {
  const std::size_t size = AgentPacketSize(layout);
  if (const auto packet = DecodeAgentPacket(input, layout)) {
    const auto bytes = EncodeAgentPacket(*packet, layout);
    require(std::equal(bytes.begin(), bytes.end(), input.begin(), input.end()));
  } else {
    // A failed decode is allowed only when the input is not exactly one packet of this layout, so
    // an input of the full size must always decode.
    require(input.size() != size);
  }

  // Starting from a record of 0xFF shows which bytes the overlay replaced: the first `kept`
  // encoded bytes must equal the input, and every later byte stays 0xFF.
  const AGENT_PACKET merged = OverlayAgentPacket(FilledAgentPacket(0xFF), input, layout);
  const auto bytes = EncodeAgentPacket(merged, layout);
  const std::size_t kept = input.size() < size ? input.size() : size;
  require(std::equal(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(kept), bytes.begin()));
  for (std::size_t i = kept; i < size; ++i) require(bytes[i] == 0xFF);

  std::size_t total = 0;
  // The four texts read from the payload must fit in it together, even when a text runs to the
  // payload's end without a NUL.
  for (std::size_t index = 0; index < 4; ++index) total += PayloadText(merged, index).size();
  require(total <= kAgentPayloadSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  check_layout(input, AgentLayout::version3);
  check_layout(input, AgentLayout::version2);

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Any input that parses as a MAC must print to a text that parses back to the same bytes.
  if (const auto mac = ParseAgentMac(text)) {
    const std::string back = AgentMacText(*mac);
    require(ParseAgentMac(back) == mac);
  }
  return 0;
}
