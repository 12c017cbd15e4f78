#include "platform/tftp/transfer_slots.h"

#include <algorithm>

namespace tolmira::tftp {

Placement PlaceTransfer(std::span<const SlotHolder> running, std::uint32_t client, SlotClock::time_point now) {
  const auto holds = [now](const SlotHolder& holder) { return now < holder.silentFrom; };
  const auto behindFrom = [](const SlotHolder& holder) { return holder.paceMark + kPaceWindow; };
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
  // The one among them that moved least lately gives its place when it has
  // fallen behind; else the request waits until the first of them may fall
  // silent or behind.
  placement.byClient = heldByClient >= kMaxTransfersPerClient;
  std::optional<std::size_t> laggard;
  std::optional<SlotClock::time_point> retryAt;
  const auto earliest = [&retryAt](SlotClock::time_point at) { retryAt = retryAt ? std::min(*retryAt, at) : at; };
  for (std::size_t i = 0; i < running.size(); ++i) {
    const SlotHolder& holder = running[i];
    if (!holds(holder) || (placement.byClient && holder.client != client)) continue;
    if (holder.acknowledged && now >= behindFrom(holder)) {
      if (!laggard || holder.paceMark < running[*laggard].paceMark) laggard = i;
      continue;
    }
    earliest(holder.silentFrom);
    if (holder.acknowledged) earliest(behindFrom(holder));
  }
  if (laggard) {
    placement.reclaim = laggard;
    return placement;
  }
  placement.kind = Placement::wait;
  placement.retryAt = retryAt.value_or(now);
  return placement;
}

}  // namespace tolmira::tftp
