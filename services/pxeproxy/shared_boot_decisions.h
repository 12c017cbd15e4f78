#pragma once
// The boots the proxy remembers (boot_decisions.h), shared by its request
// lanes and its database threads: a client's boot may be decided on either,
// and its next packets, on either, must find that decision. The clients are
// spread over shards, each behind a lock of its own, so that the lanes
// seldom wait for one another.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/pxeproxy/boot_decisions.h"
#include "services/pxeproxy/mac_key.h"

class SharedBootDecisions {
 public:
  explicit SharedBootDecisions(std::size_t shards);

  // The decision of the boot this packet of the client belongs to, when it
  // is known (BootDecisions::Find, now).
  std::optional<BootDecision> Find(const MacKey& key, const std::wstring& mac, std::uint32_t xid, bool discovery) const;
  // Starts the client's boot now (BootDecisions::Remember).
  void Remember(const MacKey& key, const std::wstring& mac, std::uint32_t xid, BootDecision decision);

 private:
  struct Shard {
    mutable std::mutex mutex;
    BootDecisions boots;  // guarded by mutex
  };
  Shard& ShardOf(const MacKey& key) const;

  std::vector<std::unique_ptr<Shard>> shards_;
};
