/*
 * Keeps one decision per MAC in a map, and byAge_ lists those map entries in start order, so the
 * oldest and the expired ones are found at its front. Remember keeps the map and the list in step
 * through Forget.
 */
#include "services/pxeproxy/boot_decisions.h"

std::optional<BootDecision> BootDecisions::Find(const std::wstring& mac, std::uint32_t xid, bool discovery,
                                                Clock::time_point now) const {
  const auto found = boots_.find(mac);
  if (found == boots_.end() || now - found->second.started >= kBootLifetime) return std::nullopt;
  // Only a discovery with a different xid misses. Other packets of the boot share the decision
  // whatever their xid.
  if (discovery && xid != found->second.xid) return std::nullopt;
  return found->second.decision;
}

void BootDecisions::Remember(const std::wstring& mac, std::uint32_t xid, BootDecision decision,
                             Clock::time_point now) {
  while (!byAge_.empty() && now - byAge_.front()->second.started >= kBootLifetime) Forget(byAge_.front());
  // A repeated MAC is removed and queued again at the back. This keeps byAge_ in start order,
  // since now never goes back.
  if (const auto known = boots_.find(mac); known != boots_.end()) {
    Forget(known);
  } else if (boots_.size() >= kMaxClients) {
    // When the map is full, the front of byAge_ is the oldest boot, so evicting it takes constant
    // time.
    Forget(byAge_.front());
  }
  const auto boot = boots_.emplace(mac, Boot{xid, now, std::move(decision), {}}).first;
  boot->second.age = byAge_.insert(byAge_.end(), boot);
}

void BootDecisions::Forget(Boots::iterator boot) {
  byAge_.erase(boot->second.age);
  boots_.erase(boot);
}
