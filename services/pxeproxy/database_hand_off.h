#pragma once
// The requests whose boot the database decides, served by threads of their
// own. A request lane hands such a request over (an image boot to take, or
// a client the table of boot states cannot answer for) and goes on with the
// requests of other clients, decided from memory, while the database's round
// trips for this one take their time: on a busy database server a decision
// can take hundreds of milliseconds, and every request waiting on the same
// request lane would wait with it.
//
// The handed-over requests wait in one queue, in the order they came, and
// each free thread takes the first one whose client no other thread is
// serving: a slow decision holds its own thread and its own client, not the
// requests of other clients. A client's requests are still served in order:
// while one of them is here (waiting or being served), Holds tells the
// request lane to hand over the client's next ones too, and they are served
// one after another. What waits is bounded as on the request lanes
// (request_lanes.h): a full queue takes no more, and a request that has
// waited longer than the patience since it arrived is dropped unanswered;
// both are counted as shed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "services/pxeproxy/mac_key.h"
#include "services/pxeproxy/request_lanes.h"

class DatabaseHandOff {
 public:
  using Clock = RequestLanes::Clock;
  // Serves one request still in time on the thread numbered `worker`.
  using Serve = std::function<void(std::size_t worker, const ReceivedRequest& request)>;

  // Starts `workers` threads; at most `capacity` requests wait.
  DatabaseHandOff(std::size_t workers, std::size_t capacity, Clock::duration patience,
                  std::atomic<std::uint64_t>& shed, Serve serve);
  // Drops the requests still waiting and waits for those being served.
  ~DatabaseHandOff();
  DatabaseHandOff(const DatabaseHandOff&) = delete;
  DatabaseHandOff& operator=(const DatabaseHandOff&) = delete;

  // Whether a request of this request's client is here.
  bool Holds(const ReceivedRequest& request) const;
  // Queues the request after the client's earlier ones; false (counted as
  // shed) when the queue is full.
  bool HandOver(const ReceivedRequest& request);

 private:
  struct Waiting {
    MacKey key;
    ReceivedRequest request;
  };
  using Queue = std::deque<Waiting>;
  void Run(std::size_t worker);
  // The first waiting request whose client no thread serves, or end().
  Queue::iterator FirstOfAFreeClient();
  // The client's request has been served or dropped.
  void Done(const MacKey& key);

  const std::size_t capacity_;
  const Clock::duration patience_;
  std::atomic<std::uint64_t>& shed_;
  const Serve serve_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Queue waiting_;                                                // guarded by mutex_
  std::unordered_map<MacKey, std::size_t, MacKeyHash> here_;     // guarded: each client's requests here
  std::unordered_set<MacKey, MacKeyHash> serving_;               // guarded: the clients being served
  bool stop_ = false;                                            // guarded by mutex_
  std::vector<std::thread> workers_;
};
