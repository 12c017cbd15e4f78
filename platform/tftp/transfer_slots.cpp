#include "platform/tftp/transfer_slots.h"

#include <algorithm>

namespace tolmira::tftp {

Placement PlaceTransfer(std::span<const SlotHolder> running, std::uint32_t client, SlotClock::time_point now) {
  const auto holds = [now](const SlotHolder& holder) { return holder.acknowledged || now < holder.silentFrom; };
  std::size_t held = 0;
  std::size_t heldByClient = 0;
  for (const SlotHolder& holder : running) {
    if (!holds(holder)) continue;
    ++held;
    if (holder.client == client) ++heldByClient;
  }
  Placement placement;
  if (held < kMaxTransfers && heldByClient < kMaxTransfersPerClient) {
    if (running.size() >= kMaxTransfers) {
      // The silent transfer that fell silent first.
      std::optional<std::size_t> oldest;
      for (std::size_t i = 0; i < running.size(); ++i) {
        if (holds(running[i])) continue;
        if (!oldest || running[i].silentFrom < running[*oldest].silentFrom) oldest = i;
      }
      placement.reclaim = oldest;
    }
    return placement;
  }
  // The places that block the request: the client's own when it has all of
  // its share (each of them is also one of the server's), else every one.
  const bool byClient = heldByClient >= kMaxTransfersPerClient;
  std::optional<SlotClock::time_point> firstSilent;
  for (const SlotHolder& holder : running) {
    if (!holds(holder) || holder.acknowledged || (byClient && holder.client != client)) continue;
    firstSilent = firstSilent ? std::min(*firstSilent, holder.silentFrom) : holder.silentFrom;
  }
  if (!firstSilent) {
    placement.kind = byClient ? Placement::clientBusy : Placement::serverBusy;
    return placement;
  }
  placement.kind = Placement::wait;
  placement.retryAt = *firstSilent;
  return placement;
}

}  // namespace tolmira::tftp
