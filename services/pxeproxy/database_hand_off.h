#pragma once
// The requests whose boot the database decides, served on lanes of their
// own. A request lane hands such a request over (an image boot to take, or
// a client the table of boot states cannot answer for) and goes on with the
// requests of other clients, decided from memory, while the database's round
// trips for this one take their time: on a busy database server a decision
// can take hundreds of milliseconds, and every request waiting on the same
// request lane would wait with it.
//
// A client's requests are still served in order: while one of them is with
// the database lanes (waiting or being served), Holds tells the request lane
// to hand over the client's next ones too, which its database lane serves
// after it. What waits is bounded as on the request lanes (request_lanes.h):
// a full database lane takes no more, and a request that has waited longer
// than the patience since it arrived is dropped unanswered; both are counted
// as shed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "services/pxeproxy/mac_key.h"
#include "services/pxeproxy/request_lanes.h"

class DatabaseHandOff {
 public:
  using Clock = RequestLanes::Clock;
  // Serves one request still in time on the database lane `lane`.
  using Serve = std::function<void(std::size_t lane, const ReceivedRequest& request)>;

  DatabaseHandOff(std::size_t lanes, std::size_t capacity, Clock::duration patience,
                  std::atomic<std::uint64_t>& shed, Serve serve);
  // Drops the requests still waiting and waits for those being served.
  ~DatabaseHandOff() = default;
  DatabaseHandOff(const DatabaseHandOff&) = delete;
  DatabaseHandOff& operator=(const DatabaseHandOff&) = delete;

  // Whether a request of this request's client is with the database lanes.
  bool Holds(const ReceivedRequest& request) const;
  // Hands the request over to its client's database lane, after the
  // client's earlier ones; false (counted as shed) when that lane is full.
  bool HandOver(const ReceivedRequest& request);

 private:
  // The clients of one database lane with requests handed over and not yet
  // served, and how many each has.
  struct Clients {
    mutable std::mutex mutex;
    std::unordered_map<MacKey, std::size_t, MacKeyHash> handedOver;  // guarded by mutex
  };
  Clients& ClientsOf(const MacKey& key) const;
  void Release(const MacKey& key);
  void ServeBatch(RequestLanes& lanes, std::size_t lane, std::span<const ReceivedRequest> batch);

  const Serve serve_;
  std::vector<std::unique_ptr<Clients>> clients_;  // by database lane
  RequestLanes lanes_;                             // last: its threads end before the rest goes
};
