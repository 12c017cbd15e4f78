#include "bench/storm/pxe_reply.h"

#include <algorithm>

#include "bench/lib/pxe_client_packets.h"

namespace storm {

namespace {

constexpr std::size_t kFileOffset = 108;
constexpr std::size_t kFileBytes = 128;

std::uint16_t Read16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]); }

// Calls `each(code, value)` for the options (or sub-options) in `area`,
// skipping pads, up to the end option; false when one runs past the area.
template <typename Each>
bool ForEachOption(std::span<const std::uint8_t> area, Each each) {
  for (std::size_t at = 0; at < area.size();) {
    const std::uint8_t code = area[at];
    if (code == 255) return true;
    if (code == 0) {
      ++at;
      continue;
    }
    if (at + 2 > area.size() || at + 2 + area[at + 1] > area.size()) return false;
    each(code, area.subspan(at + 2, area[at + 1]));
    at += 2 + area[at + 1];
  }
  return true;
}

void ReadVendorOptions(std::span<const std::uint8_t> area, PxeReply& reply) {
  std::span<const std::uint8_t> servers;
  ForEachOption(area, [&](std::uint8_t code, std::span<const std::uint8_t> value) {
    if (code == 9 && value.size() >= 3 && !reply.firstItem) reply.firstItem = Read16(value.data());
    if (code == 8) servers = value;
    if (code == 71 && value.size() >= 2) reply.bootItem = Read16(value.data());
  });
  if (!reply.firstItem) return;
  // Each entry: the type, a count and that many addresses.
  for (std::size_t at = 0; at + 3 <= servers.size();) {
    const std::size_t count = servers[at + 2];
    if (at + 3 + 4 * count > servers.size()) return;
    if (Read16(servers.data() + at) == *reply.firstItem && count > 0) {
      reply.firstItemServer = bench_pxe::Read32(servers.data() + at + 3);
      return;
    }
    at += 3 + 4 * count;
  }
}

}  // namespace

std::optional<PxeReply> ReadPxeReply(std::span<const std::uint8_t> datagram) {
  constexpr std::size_t kOptions = bench_pxe::kHeaderBytes + bench_pxe::kMagicCookie.size();
  if (datagram.size() < kOptions || datagram[0] != 2 ||
      !std::equal(bench_pxe::kMagicCookie.begin(), bench_pxe::kMagicCookie.end(),
                  datagram.begin() + bench_pxe::kHeaderBytes)) {
    return std::nullopt;
  }
  PxeReply reply;
  reply.xid = bench_pxe::XidOf(datagram.data());
  reply.terminal = bench_pxe::Read32(datagram.data() + 30);
  reply.siaddr = bench_pxe::Read32(datagram.data() + 20);
  const auto* file = datagram.data() + kFileOffset;
  reply.file.assign(file, std::find(file, file + kFileBytes, 0));
  const bool whole = ForEachOption(datagram.subspan(kOptions), [&](std::uint8_t code, std::span<const std::uint8_t> value) {
    if (code == 53 && value.size() == 1) reply.messageType = value[0];
    if (code == 54 && value.size() == 4) reply.serverId = bench_pxe::Read32(value.data());
    if (code == 43) ReadVendorOptions(value, reply);
  });
  if (!whole || reply.messageType == 0) return std::nullopt;
  return reply;
}

}  // namespace storm
