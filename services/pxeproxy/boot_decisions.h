#pragma once
// One boot of a client is one decision: the packets of a boot (the
// discovery, its request, the boot-server request) share the decision made
// for the first of them, so that a pending image boot counts one attempt and
// writes one "Update started" row per boot, not one per packet. A new
// discovery (a new transaction id) starts the next boot; a decision older
// than a boot can last is made again.
#include <chrono>
#include <cstdint>
#include <list>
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
  // Starts the client's boot at `now`, which never goes back from one call
  // to the next; forgets the boots that have ended, and the oldest one when
  // kMaxClients are remembered. Takes the same time whatever the number of
  // clients.
  void Remember(const std::wstring& mac, std::uint32_t xid, BootDecision decision, Clock::time_point now);
  std::size_t size() const { return boots_.size(); }

 private:
  struct Boot;
  using Boots = std::map<std::wstring, Boot>;
  struct Boot {
    std::uint32_t xid = 0;
    Clock::time_point started;
    BootDecision decision;
    std::list<Boots::iterator>::iterator age;  // its place in byAge_
  };
  void Forget(Boots::iterator boot);

  Boots boots_;
  std::list<Boots::iterator> byAge_;  // the boots by their start, oldest first
};
