/*
 * Each lane is one thread with a bounded vector of waiting requests behind its own mutex. Post
 * appends under that lock and turns a request away when the lane is full. Run swaps the whole
 * waiting vector for its serving one and calls serve_ outside the lock, so posts go on while a
 * batch is served. The destructor sets every stop flag, drops what still waits and joins the
 * threads.
 */
#include "services/pxeproxy/request_lanes.h"

#include <utility>

namespace {

// The longest wait of an idle lane before it looks at its stop flag again.
constexpr auto kIdleWait = std::chrono::seconds(1);

}  // namespace

RequestLanes::RequestLanes(std::size_t lanes, std::size_t capacity, Clock::duration patience,
                           std::atomic<std::uint64_t>& shed, Serve serve, Now now)
    : capacity_(capacity), patience_(patience), serve_(std::move(serve)), now_(std::move(now)), shed_(shed) {
  for (std::size_t number = 0; number < lanes; ++number) {
    auto lane = std::make_unique<Lane>();
    lane->waiting.reserve(capacity);
    lane->serving.reserve(capacity);
    lanes_.push_back(std::move(lane));
  }
  // Threads start only once lanes_ is complete, so no serve_ callback that reaches LaneOf reads
  // lanes_ while it is still growing.
  for (std::size_t number = 0; number < lanes; ++number) {
    lanes_[number]->thread = std::thread(&RequestLanes::Run, this, std::ref(*lanes_[number]), number);
  }
}

RequestLanes::~RequestLanes() {
  for (const auto& lane : lanes_) {
    {
      const std::lock_guard lock(lane->mutex);
      lane->stop = true;
      lane->waiting.clear();
    }
    lane->wake.notify_one();
  }
  for (const auto& lane : lanes_) lane->thread.join();
}

bool RequestLanes::Post(std::size_t key, const ReceivedRequest& request) {
  Lane& lane = *lanes_[LaneOf(key)];
  bool wasIdle = false;
  {
    const std::lock_guard lock(lane.mutex);
    if (lane.waiting.size() >= capacity_) {
      ++shed_;
      return false;
    }
    wasIdle = lane.waiting.empty();
    lane.waiting.push_back(request);
  }
  // A lane that already held requests has had its wake-up sent; its thread takes this request with
  // the rest at its next swap.
  if (wasIdle) lane.wake.notify_one();
  return true;
}

bool RequestLanes::InTime(const ReceivedRequest& request) {
  // With a patience of 500 ms, a request that arrived 600 ms ago is shed, and one that arrived
  // exactly 500 ms ago is still served.
  if (now_() - request.arrived <= patience_) return true;
  ++shed_;
  return false;
}

void RequestLanes::Run(Lane& lane, std::size_t number) {
  for (;;) {
    {
      std::unique_lock lock(lane.mutex);
      // A timeout with nothing to do loops back to wait again.
      if (!lane.wake.wait_for(lock, kIdleWait, [&] { return lane.stop || !lane.waiting.empty(); })) continue;
      if (lane.stop) return;
      // Both keep their capacity: nothing is allocated here.
      lane.waiting.swap(lane.serving);
    }
    serve_(*this, number, lane.serving);
    // Clearing keeps the capacity, so the next swap hands the poster an empty vector that needs no
    // allocation.
    lane.serving.clear();
  }
}
