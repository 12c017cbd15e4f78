#include "services/pxeproxy/database_hand_off.h"

#include <utility>

namespace {

// The longest wait of an idle thread before it looks at its stop flag again.
constexpr auto kIdleWait = std::chrono::seconds(1);

}  // namespace

DatabaseHandOff::DatabaseHandOff(std::size_t workers, std::size_t capacity, Clock::duration patience,
                                 std::atomic<std::uint64_t>& shed, Serve serve)
    : capacity_(capacity), patience_(patience), shed_(shed), serve_(std::move(serve)) {
  for (std::size_t worker = 0; worker < workers; ++worker) workers_.emplace_back(&DatabaseHandOff::Run, this, worker);
}

DatabaseHandOff::~DatabaseHandOff() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    waiting_.clear();
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool DatabaseHandOff::Holds(const ReceivedRequest& request) const {
  const MacKey key = MacKeyOfDatagram(request.datagram());
  const std::lock_guard lock(mutex_);
  return here_.contains(key);
}

bool DatabaseHandOff::HandOver(const ReceivedRequest& request) {
  {
    const std::lock_guard lock(mutex_);
    if (waiting_.size() >= capacity_) {
      ++shed_;
      return false;
    }
    Waiting& waiting = waiting_.emplace_back(Waiting{MacKeyOfDatagram(request.datagram()), request});
    ++here_[waiting.key];
  }
  wake_.notify_one();
  return true;
}

DatabaseHandOff::Queue::iterator DatabaseHandOff::FirstOfAFreeClient() {
  auto waiting = waiting_.begin();
  while (waiting != waiting_.end() && serving_.contains(waiting->key)) ++waiting;
  return waiting;
}

void DatabaseHandOff::Done(const MacKey& key) {
  bool clientWaits = false;
  {
    const std::lock_guard lock(mutex_);
    serving_.erase(key);
    const auto client = here_.find(key);
    if (client != here_.end() && --client->second == 0) here_.erase(client);
    clientWaits = here_.contains(key);
  }
  // The client's next request, which no thread could take while this one
  // was served, may wait for a thread besides this one, which looks for
  // work again before it sleeps: one idle thread is enough, and none is
  // woken for nothing.
  if (clientWaits) wake_.notify_one();
}

void DatabaseHandOff::Run(std::size_t worker) {
  for (;;) {
    Waiting next;
    {
      std::unique_lock lock(mutex_);
      Queue::iterator first;
      const bool woken = wake_.wait_for(lock, kIdleWait, [&] {
        if (stop_) return true;
        first = FirstOfAFreeClient();
        return first != waiting_.end();
      });
      if (stop_) return;
      if (!woken) continue;
      next = std::move(*first);
      waiting_.erase(first);
      serving_.insert(next.key);
    }
    if (Clock::now() - next.request.arrived <= patience_) {
      serve_(worker, next.request);
    } else {
      ++shed_;
    }
    Done(next.key);
  }
}
