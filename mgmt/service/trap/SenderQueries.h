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
// A thread of its own, the retry clock, puts each sender whose pause has
// passed back in its lane; the query threads sleep until a query they may
// take is queued, so that thousands of retries falling due wake one thread
// each, not every idle one.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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

  // Throws std::system_error when the retry clock's thread cannot start.
  SenderQueries(Store store, Drop drop);
  // Waits for the queries in hand; the traps still held are dropped without
  // a call.
  ~SenderQueries();
  SenderQueries(const SenderQueries&) = delete;
  SenderQueries& operator=(const SenderQueries&) = delete;

  // A trap from `address` (network byte order).
  struct Handed {
    tolmira::snmp::Trap trap;
    std::uint32_t address = 0;
  };
  // Hands over traps, each sender's in the order received, whose senders
  // are asked with `parameters`. All at once, so that a worker with many
  // traps waiting takes the lock of the queries once for them all instead
  // of queueing for it behind the other workers once a trap.
  void Ask(std::vector<Handed>& traps, const std::shared_ptr<const InitCopy>& parameters);

 private:
  enum Lane : std::size_t { kAnswering, kNew, kUnanswered, kLanes };
  struct Sender {
    std::shared_ptr<const InitCopy> parameters;  // the latest handed over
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
  // How many queued queries a thread may take now.
  std::size_t Takeable() const;
  // Wakes a thread, or starts one, for queries that may be taken.
  void WakeForTakeable();
  std::optional<Query> TakeQuery();
  void QueueDueRetries(Clock::time_point now);
  void RunRetryClock();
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
  std::condition_variable retryDue_;
  std::array<std::deque<std::uint32_t>, kLanes> lanes_;
  std::multimap<Clock::time_point, std::uint32_t> retries_;
  std::size_t runningUnanswering_ = 0;  // queries of the lanes kNew and kUnanswered in hand
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::unordered_map<std::uint32_t, Sender> senders_;  // those that hold traps or have a query in hand
  std::unordered_map<std::uint32_t, Clock::time_point> answeredAt_;
  HeldTraps held_;
  std::thread retryClock_;  // started last: it uses the members above
};
