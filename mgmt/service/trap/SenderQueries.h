#pragma once
// The queries for the MAC of the traps' senders, made on threads of their
// own so that a sender that does not answer holds up only its own traps.
// A sender's traps are held (HeldTraps.h) until a query made after they
// arrived is answered, and are then stored in the order they were handed
// over; each sender has at most one query in hand or waiting. A sender that
// does not answer (a terminal that is restarting, say) keeps its traps held
// and is asked again after kFirstRetry, then after twice as long each time
// up to kLongestRetry; traps held longer than kHoldLimit are dropped, and a
// sender that holds none is forgotten.
//
// Queries wait for a thread in three lanes, each taken in order: senders
// that answered within kAnsweringFor, senders not asked before, senders
// whose last query went unanswered. The last two together take at most
// kMaxQueries - kKeptForAnswering threads, so that senders that do not
// answer (spoofed ones among them) never hold up a terminal that does.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "mgmt/service/trap/HeldTraps.h"
#include "platform/snmp/trap.h"

class SenderQueries {
 public:
  using Clock = std::chrono::steady_clock;
  // Stores a trap whose sender told its MAC; `received` is when the trap was
  // handed over (seconds since 1970). Calls for the traps of one sender come
  // in the order handed over. It runs under the lock of the queries: it must
  // not hand over traps.
  using Store = std::function<void(const tolmira::snmp::Trap&, std::uint32_t address, const MacAddress& mac,
                                   std::int32_t received)>;
  // Called, under the same lock, for traps dropped without being stored.
  using Drop = std::function<void(std::size_t count)>;

  // How many queries run at once at most; further ones wait their turn.
  static constexpr std::size_t kMaxQueries = 256;
  // Threads that only senders that answered lately may take.
  static constexpr std::size_t kKeptForAnswering = 64;
  static constexpr std::chrono::seconds kFirstRetry{1};
  static constexpr std::chrono::seconds kLongestRetry{32};
  // How long a trap is held for a sender that does not answer: as long as
  // the longest wait for a trap that the management library makes by
  // default.
  static constexpr std::chrono::seconds kHoldLimit{300};
  static constexpr std::chrono::hours kAnsweringFor{1};

  SenderQueries(Store store, Drop drop);
  // Waits for the queries in hand; the traps still held are dropped without
  // a call.
  ~SenderQueries();
  SenderQueries(const SenderQueries&) = delete;
  SenderQueries& operator=(const SenderQueries&) = delete;

  // Hands over a trap from `address` (network byte order) whose sender is
  // asked with `parameters`.
  void Ask(const tolmira::snmp::Trap& trap, std::uint32_t address, InitCopy parameters);

 private:
  enum Lane : std::size_t { kAnswering, kNew, kUnanswered, kLanes };
  struct Sender {
    InitCopy parameters;  // the latest handed over
    int failures = 0;     // queries unanswered in a row
    bool waiting = false;  // queued in a lane or due for a retry
    bool running = false;
  };
  struct Query {
    std::uint32_t address;
    Lane lane;
  };

  void Queue(std::uint32_t address, Sender& sender, Clock::time_point now);
  bool Answers(std::uint32_t address, Clock::time_point now) const;
  std::optional<Query> TakeQuery();
  void QueueDueRetries(Clock::time_point now);
  void StartThreadIfNeeded();
  void Run();
  void Answered(std::uint32_t address, const MacAddress& mac, Clock::time_point now);
  void Unanswered(std::uint32_t address, Clock::time_point now);
  void RememberAnswer(std::uint32_t address, Clock::time_point now);
  // Drops what the sender holds and forgets it.
  void Forget(std::uint32_t address);
  void Dropped(std::size_t count);
  void LogDropped(std::uint32_t address);

  Store store_;
  Drop drop_;
  std::mutex lock_;
  std::condition_variable queued_;
  std::array<std::deque<std::uint32_t>, kLanes> lanes_;
  std::multimap<Clock::time_point, std::uint32_t> retries_;
  std::size_t runningUnanswering_ = 0;  // queries of the lanes kNew and kUnanswered in hand
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::unordered_map<std::uint32_t, Sender> senders_;  // those that hold traps or have a query in hand
  std::unordered_map<std::uint32_t, Clock::time_point> answeredAt_;
  HeldTraps held_;
};
