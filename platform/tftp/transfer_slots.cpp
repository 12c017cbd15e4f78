#include "platform/tftp/transfer_slots.h"

#include <algorithm>

namespace tolmira::tftp {

Placement PlaceTransfer(std::span<const SlotHolder> running, std::uint32_t client, SlotClock::time_point now,
                        std::size_t places) {
  const auto heldByClient = static_cast<std::size_t>(
      std::count_if(running.begin(), running.end(), [client](const SlotHolder& holder) { return holder.client == client; }));
  Placement placement;
  placement.byClient = heldByClient >= kMaxTransfersPerClient;
  if (running.size() < places && !placement.byClient) return placement;
  // The places that block the request: the client's own when its share is
  // full (each of them is also one of the server's), else every one.
  for (std::size_t i = 0; i < running.size(); ++i) {
    const SlotHolder& holder = running[i];
    if (holder.answered || now < holder.silentFrom || (placement.byClient && holder.client != client)) continue;
    if (!placement.reclaim || holder.silentFrom < running[*placement.reclaim].silentFrom) placement.reclaim = i;
  }
  if (!placement.reclaim) placement.kind = Placement::ignore;
  return placement;
}

}  // namespace tolmira::tftp
