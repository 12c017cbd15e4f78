#pragma once
// The workers that process the traps the listener receives (ProcessTrap),
// so that the listener never waits: a worker hands each trap to the query
// for its sender's MAC (SenderQueries.h), which stores it once the sender
// has told. A sender that does not answer therefore holds up only its own
// traps, not those of the other senders of its worker. The traps of one
// sender always go to the same worker, through that worker's queue, so
// they are stored in the order they were received; traps of different
// senders are processed side by side.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "mgmt/service/trap/SenderQueries.h"
#include "mgmt/service/trap/TrapQueue.h"
#include "platform/snmp/trap.h"

class TrapWorkers {
 public:
  static constexpr std::size_t kWorkers = 16;

  // Starts the workers; `processed` is called on a worker after each trap
  // it has processed, stored or not. Throws std::system_error when a
  // thread cannot be created (the workers already started are ended).
  explicit TrapWorkers(std::function<void()> processed);
  // Ends the workers and the queries in hand; the traps still waiting are
  // dropped.
  ~TrapWorkers();
  TrapWorkers(const TrapWorkers&) = delete;
  TrapWorkers& operator=(const TrapWorkers&) = delete;

  // Queues the trap for the worker of its sender (its agent address):
  // false when that worker's queue is full.
  bool Dispatch(const tolmira::snmp::Trap& trap);

  // The worker that takes the traps of `agent` (network byte order).
  static std::size_t WorkerOf(std::uint32_t agent);

 private:
  struct Worker {
    TrapQueue queue;
    std::thread thread;
  };

  void Stop();
  void Run(Worker& worker);

  std::function<void()> processed_;
  std::atomic<bool> stopping_ = false;
  // Ended after the workers, which hand it their traps.
  SenderQueries queries_;
  std::vector<std::unique_ptr<Worker>> workers_;
};
