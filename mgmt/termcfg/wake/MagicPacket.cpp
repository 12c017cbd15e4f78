/*
 * Builds the 102-byte wake packet: six 0xFF bytes followed by the MAC written sixteen times back
 * to back.
 */
#include "mgmt/termcfg/wake/MagicPacket.h"

#include <algorithm>

namespace {

constexpr std::size_t kSyncBytes = 6;
constexpr std::size_t kMacRepeats = 16;

}  // namespace

MagicPacket BuildMagicPacket(const unsigned char (&mac)[6]) {
  MagicPacket packet{};
  std::fill_n(packet.begin(), kSyncBytes, 0xFF);
  // Copy i starts at byte 6 + 6i, so the last one (i = 15) fills bytes 96 to 101.
  for (std::size_t i = 0; i < kMacRepeats; ++i) std::copy(mac, mac + 6, packet.begin() + kSyncBytes + i * 6);
  return packet;
}
