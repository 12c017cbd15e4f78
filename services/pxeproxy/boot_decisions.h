#pragma once
// One boot of a client is one decision: the packets of a boot (the
// discovery, its request, the boot-server request) share the decision made
// for the first of them, so that a pending image boot counts one attempt and
// writes one "Update started" row per boot, not one per packet. A new
// discovery (a new transaction id) starts the next boot; a decision older
// than a boot can last is made again.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct BootDecision {
  int mode = 0;
  std::wstring bootName;
};

class BootDecisions {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the packets of one boot may follow its first one.
  static constexpr std::chrono::seconds kBootLifetime{120};
  // Clients remembered at most; the oldest goes first.
  static constexpr std::size_t kMaxClients = 4096;

  // The decision of the boot this packet belongs to, when it is known.
  std::optional<BootDecision> Find(const std::wstring& mac, std::uint32_t xid, bool discovery,
                                   Clock::time_point now) const;
  void Remember(const std::wstring& mac, std::uint32_t xid, BootDecision decision, Clock::time_point now);

 private:
  struct Boot {
    std::uint32_t xid = 0;
    Clock::time_point started;
    BootDecision decision;
  };
  std::map<std::wstring, Boot> boots_;
};
