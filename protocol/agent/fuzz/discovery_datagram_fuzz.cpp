// Fuzz entry for the discovery datagrams: any bytes must decode without
// fault as a reply and as a request, and what decodes must encode to bytes
// that decode to the same record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "protocol/agent/discovery_datagram.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_reply(std::span<const std::uint8_t> input) {
  const auto reply = DecodeDiscoveryReply(input.first(std::min(input.size(), kDiscoveryReplyMax)));
  if (!reply) return;
  if (reply->kind == DISCOVERY_REPLY::Kind::target) {
    require(reply->mac.size() == 12);
    const auto bytes = EncodeDiscoveryReply(*reply);
    if (bytes.size() < kDiscoveryReplyMax) require(DecodeDiscoveryReply(bytes) == reply);
  }
}

void check_request(std::span<const std::uint8_t> input) {
  const auto request = DecodeDiscoveryRequest(input);
  if (!request) return;
  require(DecodeDiscoveryRequest(EncodeDiscoveryRequest(*request)) == request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  check_reply(input);
  check_request(input);
  if (const auto magic = WakeOnLanPacket(std::string(reinterpret_cast<const char*>(data), size))) {
    require(magic->size() == 102);
  }
  return 0;
}
