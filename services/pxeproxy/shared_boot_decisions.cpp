/*
 * One client's calls always reach the same shard, chosen by MacKeyHash modulo the shard count, and
 * only that shard's mutex serializes them.
 */
#include "services/pxeproxy/shared_boot_decisions.h"

#include <utility>

// At least one shard is needed, since ShardOf divides by the count.
SharedBootDecisions::SharedBootDecisions(std::size_t shards) {
  for (std::size_t n = 0; n < shards; ++n) shards_.push_back(std::make_unique<Shard>());
}

SharedBootDecisions::Shard& SharedBootDecisions::ShardOf(const MacKey& key) const {
  return *shards_[MacKeyHash{}(key) % shards_.size()];
}

std::optional<BootDecision> SharedBootDecisions::Find(const MacKey& key, const std::wstring& mac, std::uint32_t xid,
                                                  bool discovery) const {
  const Shard& shard = ShardOf(key);
  const std::lock_guard lock(shard.mutex);
  // The time is read under the lock, like Remember's, so both see the clock in the order they hold
  // the lock.
  return shard.boots.Find(mac, xid, discovery, BootDecisions::Clock::now());
}

void SharedBootDecisions::Remember(const MacKey& key, const std::wstring& mac, std::uint32_t xid, BootDecision decision) {
  Shard& shard = ShardOf(key);
  const std::lock_guard lock(shard.mutex);
  // Read under the lock, so that it never goes back from one call to the next.
  shard.boots.Remember(mac, xid, std::move(decision), BootDecisions::Clock::now());
}
