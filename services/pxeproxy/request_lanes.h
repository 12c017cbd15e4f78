#pragma once
// The threads that answer the proxy's requests, and the requests waiting for
// them. Each request is posted with a key (its client's MAC) and waits on
// the lane that key falls to: the requests of one client are served one
// after another in the order they came, while those of other clients are
// served beside them. A lane's thread takes all its waiting requests at
// once and serves them as one batch.
//
// Under more load than the lanes can serve, what waits stays bounded: a
// lane holds at most `capacity` requests (a request posted to a full lane
// is dropped), and a request that has waited longer than `patience` since
// it arrived is dropped unanswered when its turn comes (InTime), since its
// client has stopped waiting and asks again. Either is counted as shed.
// The lanes and their requests are allocated once, at construction.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/net/socket/udp.h"
#include "services/pxeproxy/dhcp_packet.h"

// A request as the socket loop received it.
struct ReceivedRequest {
  using Clock = std::chrono::steady_clock;
  enum class Port : std::uint8_t { dhcp, bootServer };

  Port port = Port::dhcp;
  std::uint16_t length = 0;      // of the datagram in `bytes`
  std::uint16_t sourcePort = 0;  // the sender's UDP port
  tolmira::net::Arrival way{};   // the interface and local address it came in by
  Clock::time_point arrived{};   // when the system received it
  std::array<std::uint8_t, kDhcpBufferSize> bytes{};

  std::span<const std::uint8_t> datagram() const { return {bytes.data(), length}; }
};

class RequestLanes {
 public:
  using Clock = ReceivedRequest::Clock;
  // Serves one lane's batch, in the order the requests came; `lane` is the
  // lane's number. It asks InTime of each request before serving it.
  using Serve = std::function<void(RequestLanes& lanes, std::size_t lane, std::span<const ReceivedRequest> batch)>;
  using Now = std::function<Clock::time_point()>;

  // Counts the requests shed in `shed`, which outlives the lanes.
  RequestLanes(std::size_t lanes, std::size_t capacity, Clock::duration patience, std::atomic<std::uint64_t>& shed,
               Serve serve, Now now = Clock::now);
  // Drops the requests still waiting and waits for the batches being served.
  ~RequestLanes();
  RequestLanes(const RequestLanes&) = delete;
  RequestLanes& operator=(const RequestLanes&) = delete;

  // The lane a key falls to.
  std::size_t LaneOf(std::size_t key) const { return key % lanes_.size(); }
  // Copies the request into its key's lane; false (counted as shed) when the
  // lane is full.
  bool Post(std::size_t key, const ReceivedRequest& request);
  // Whether the request is still to be served: false, counted as shed, when
  // it has waited longer than the patience.
  bool InTime(const ReceivedRequest& request);
  Clock::duration patience() const { return patience_; }

 private:
  struct Lane {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<ReceivedRequest> waiting;  // guarded by mutex
    std::vector<ReceivedRequest> serving;  // the lane thread's own
    bool stop = false;                     // guarded by mutex
    std::thread thread;
  };
  void Run(Lane& lane, std::size_t number);

  const std::size_t capacity_;
  const Clock::duration patience_;
  const Serve serve_;
  const Now now_;
  std::atomic<std::uint64_t>& shed_;
  std::vector<std::unique_ptr<Lane>> lanes_;
};
