#pragma once
// The queries for the MAC of the traps' senders, made on threads of their
// own so that a sender that does not answer holds up only its own traps.
// Each sender has at most one query in hand: the traps that arrive while it
// runs wait for the next one, made once it has ended, so that each trap's
// answer comes from a query made after the trap arrived, and each sender's
// traps are answered in the order they were handed over. A sender that did
// not answer is remembered for kSilentMemory: its traps are answered "no
// MAC" at once instead of being asked again.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "platform/snmp/trap.h"

class SenderQueries {
 public:
  using Clock = std::chrono::steady_clock;
  // Called with each trap and its sender's MAC (none when the sender did not
  // tell); calls for the traps of one sender come in the order handed over.
  // It runs under the lock of the queries: it must not hand over traps.
  using Answer =
      std::function<void(const tolmira::snmp::Trap&, std::uint32_t address, const std::optional<MacAddress>& mac)>;
  // How many queries run at once at most; further ones wait their turn.
  static constexpr std::size_t kMaxQueries = 256;
  // How long a sender that did not answer is not asked again.
  static constexpr std::chrono::seconds kSilentMemory{30};

  explicit SenderQueries(Answer answer);
  // Waits for the queries in hand; the traps still waiting are dropped
  // without an answer.
  ~SenderQueries();
  SenderQueries(const SenderQueries&) = delete;
  SenderQueries& operator=(const SenderQueries&) = delete;

  // Hands over a trap from `address` (network byte order) whose sender is
  // asked with `parameters`.
  void Ask(const tolmira::snmp::Trap& trap, std::uint32_t address, InitCopy parameters);

 private:
  struct Sender {
    std::vector<tolmira::snmp::Trap> asked;  // answered by the query in hand or waiting
    std::vector<tolmira::snmp::Trap> next;   // arrived while that query ran
    std::optional<InitCopy> nextParameters;
    bool running = false;
  };
  struct Query {
    std::uint32_t address;
    InitCopy parameters;
  };

  void Queue(std::uint32_t address, InitCopy parameters);
  void Run();
  void Answered(std::uint32_t address, const std::optional<MacAddress>& mac);
  void ForgetOldSilence(Clock::time_point now);

  Answer answer_;
  std::mutex lock_;
  std::condition_variable queued_;
  std::deque<Query> queries_;  // not yet taken by a thread
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::unordered_map<std::uint32_t, Sender> senders_;  // those with a query in hand or waiting
  std::unordered_map<std::uint32_t, Clock::time_point> silentUntil_;
};
