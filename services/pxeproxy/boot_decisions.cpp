#include "services/pxeproxy/boot_decisions.h"

#include <algorithm>

std::optional<BootDecision> BootDecisions::Find(const std::wstring& mac, std::uint32_t xid, bool discovery,
                                                Clock::time_point now) const {
  const auto found = boots_.find(mac);
  if (found == boots_.end() || now - found->second.started >= kBootLifetime) return std::nullopt;
  if (discovery && xid != found->second.xid) return std::nullopt;
  return found->second.decision;
}

void BootDecisions::Remember(const std::wstring& mac, std::uint32_t xid, BootDecision decision,
                             Clock::time_point now) {
  std::erase_if(boots_, [now](const auto& entry) { return now - entry.second.started >= kBootLifetime; });
  if (boots_.size() >= kMaxClients && !boots_.contains(mac)) {
    const auto oldest = std::min_element(boots_.begin(), boots_.end(), [](const auto& a, const auto& b) {
      return a.second.started < b.second.started;
    });
    boots_.erase(oldest);
  }
  boots_[mac] = Boot{xid, now, std::move(decision)};
}
