/*
 * Builds the probe bytes, recognises replies by their leading magic characters, and picks the
 * reply wait after each subnet's probe.
 */
#include "mgmt/service/discovery/DiscoveryProbe.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kMagic = "PryxyrP";

}  // namespace

std::array<std::uint8_t, kDiscoveryProbeSize> MGTDiscoveryProbe() {
  std::array<std::uint8_t, kDiscoveryProbeSize> probe{};
  std::copy(kMagic.begin(), kMagic.end(), probe.begin());
  probe[7] = 0x01;
  probe[8] = 0x01;
  return probe;
}

bool IsDiscoveryReply(std::span<const std::uint8_t> datagram) {
  return datagram.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), datagram.begin());
}

std::chrono::milliseconds ReplyWait(bool anotherSubnetFollows, int timeout1Ms, int timeout2Ms) {
  // Integer division cuts the value to whole seconds: 2500 gives 2000, and 900 gives 0.
  const int wait = anotherSubnetFollows ? timeout1Ms : timeout2Ms / 1000 * 1000;
  return std::chrono::milliseconds(std::max(wait, 0));
}
