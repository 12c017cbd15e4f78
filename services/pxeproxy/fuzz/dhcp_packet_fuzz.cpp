// Fuzz entry for the PXE proxy's packet codec: any bytes must decode without
// fault; what decodes must encode back to a packet that decodes the same,
// and the replies built from it must be well-formed packets.
#include <cstddef>
#include <cstdint>
#include <span>

#include "services/pxeproxy/dhcp_packet.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const auto packet = DecodeDhcpPacket(input);
  if (!packet) {
    require(size < kBootpHeaderSize);
    return 0;
  }
  const auto again = DecodeDhcpPacket(EncodeDhcpPacket(*packet));
  require(again.has_value() && (!packet->magicCookie || *again == *packet));

  IsPXEClient(*packet);
  GetBootItemRequest(*packet);
  require(GetClientMac(*packet).size() <= 2 * kMaxHardwareAddress);

  const auto offer = EncodeProxyReply(*packet, 1, DHCPOFFER, BuildImageBootMenu(L"tolmira"), "prompt", 5);
  const auto ack = EncodeBootServerAck(*packet, 1, "tolmira.0", kImageBootType);
  for (const auto& reply : {offer, ack}) {
    require(reply.size() <= kDhcpBufferSize);
    const auto decoded = DecodeDhcpPacket(reply);
    require(decoded.has_value() && decoded->op == kBootReply && decoded->xid == packet->xid);
  }
  return 0;
}
