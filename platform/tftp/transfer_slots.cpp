/*
 * Keeps indexes of the running transfers: holders by key, keys by client, unanswered keys oldest
 * first, and a min-heap of when answered transfers fall behind. add enters a transfer as
 * unanswered, and moved takes it off that list at its client's first answer and feeds the heap.
 * remove erases it from every index but the heap, whose entries for ended or changed transfers are
 * settled only when they reach the top.
 */
#include "platform/tftp/transfer_slots.h"

#include <algorithm>

namespace tolmira::tftp {

namespace {

// The entries of ended transfers are dropped once they outnumber the
// running ones by this many.
constexpr std::size_t kStalePaces = 1024;

}  // namespace

TransferSlots::TransferSlots(std::size_t places) : places_(places) { holders_.reserve(places); }

Placement TransferSlots::place(std::uint32_t client, SlotClock::time_point now) {
  Placement placement;
  const auto own = byClient_.find(client);
  if (own != byClient_.end() && own->second.size() >= kMaxTransfersPerClient) {
    placement.reclaim = ownSilent(client, now);
    placement.byClient = !placement.reclaim;
    if (!placement.reclaim) placement.kind = Placement::ignore;
    return placement;
  }
  if (holders_.size() < places_) return placement;
  // Rule 1 holds only once the oldest unanswered transfer is past its silentFrom; otherwise a
  // transfer that fell behind is looked for before rule 3.
  const bool silent = !unanswered_.empty() && holders_.at(unanswered_.front()).silentFrom <= now;
  if (!silent) {
    placement.reclaim = firstBehind(now);
    placement.fellBehind = placement.reclaim.has_value();
  }
  if (!placement.reclaim && !unanswered_.empty()) placement.reclaim = unanswered_.front();
  if (!placement.reclaim) placement.kind = Placement::ignore;
  return placement;
}

std::optional<std::uint64_t> TransferSlots::ownSilent(std::uint32_t client, SlotClock::time_point now) const {
  std::optional<std::uint64_t> longest;
  SlotClock::time_point longestFrom;
  for (const std::uint64_t key : byClient_.at(client)) {
    const Holder& holder = holders_.at(key);
    if (!holder.unanswered || now < holder.silentFrom) continue;
    if (!longest || holder.silentFrom < longestFrom) {
      longest = key;
      longestFrom = holder.silentFrom;
    }
  }
  return longest;
}

std::optional<std::uint64_t> TransferSlots::firstBehind(SlotClock::time_point now) {
  while (!paces_.empty()) {
    const Pace pace = paces_.top();
    const auto found = holders_.find(pace.key);
    if (found == holders_.end()) {
      paces_.pop();
      continue;
    }
    // An entry whose time no longer matches its holder's is outdated: it is replaced by the
    // holder's current time and the top looked at again, so a renewal is paid only when it reaches
    // the top.
    if (found->second.behindFrom != pace.behindFrom) {
      paces_.pop();
      paces_.push({found->second.behindFrom, pace.key});
      continue;
    }
    // The earliest time still lies ahead, so no transfer has fallen behind yet.
    if (now < pace.behindFrom) return std::nullopt;
    return pace.key;
  }
  return std::nullopt;
}

void TransferSlots::dropEndedPaces() {
  paces_ = {};
  for (const auto& [key, holder] : holders_) {
    if (!holder.unanswered) paces_.push({holder.behindFrom, key});
  }
}

void TransferSlots::add(std::uint64_t key, std::uint32_t client, SlotClock::time_point silentFrom,
                        std::chrono::seconds timeout) {
  unanswered_.push_back(key);
  holders_[key] = Holder{client, silentFrom, std::prev(unanswered_.end()), {}, PaceGrace(timeout)};
  byClient_[client].push_back(key);
}

void TransferSlots::moved(std::uint64_t key, std::size_t moves, SlotClock::time_point now) {
  if (moves == 0) return;
  const auto found = holders_.find(key);
  if (found == holders_.end()) return;
  Holder& holder = found->second;
  if (holder.unanswered) {
    unanswered_.erase(*holder.unanswered);
    holder.unanswered.reset();
    holder.behindFrom = now + holder.grace;
    paces_.push({holder.behindFrom, key});
    // Entries of ended transfers leave the heap only when they reach its top, so it is rebuilt
    // once they outnumber the holders by kStalePaces.
    if (paces_.size() > holders_.size() + kStalePaces) dropEndedPaces();
  }
  // What it fell behind by is made up first.
  holder.behindFrom = std::min(holder.behindFrom + static_cast<int>(moves) * kPacePerMove, now + kPaceReserve);
}

void TransferSlots::remove(std::uint64_t key) {
  const auto found = holders_.find(key);
  if (found == holders_.end()) return;
  const Holder& holder = found->second;
  if (holder.unanswered) unanswered_.erase(*holder.unanswered);
  auto& own = byClient_.at(holder.client);
  own.erase(std::find(own.begin(), own.end(), key));
  if (own.empty()) byClient_.erase(holder.client);
  holders_.erase(found);
}

}  // namespace tolmira::tftp
