/*
 * Each lane is a thread that runs queued jobs one at a time, taking them from its deque under the
 * lane's mutex. Post turns a job away when the lane is full and counts nothing. Every accepted
 * post notifies the thread.
 */
#include "services/pxeproxy/request_threads.h"

#include <utility>

RequestThreads::RequestThreads(std::size_t lanes, std::size_t queueLimit) : queueLimit_(queueLimit) {
  for (std::size_t number = 0; number < lanes; ++number) {
    auto lane = std::make_unique<Lane>();
    lane->thread = std::thread(&RequestThreads::Run, std::ref(*lane), number);
    lanes_.push_back(std::move(lane));
  }
}

RequestThreads::~RequestThreads() {
  for (const auto& lane : lanes_) {
    {
      const std::lock_guard lock(lane->mutex);
      lane->stop = true;
      lane->jobs.clear();
    }
    lane->wake.notify_one();
  }
  for (const auto& lane : lanes_) lane->thread.join();
}

bool RequestThreads::Post(std::size_t key, Job job) {
  Lane& lane = *lanes_[key % lanes_.size()];
  {
    const std::lock_guard lock(lane.mutex);
    if (lane.jobs.size() >= queueLimit_) return false;
    lane.jobs.push_back(std::move(job));
  }
  lane.wake.notify_one();
  return true;
}

void RequestThreads::Run(Lane& lane, std::size_t number) {
  while (true) {
    Job job;
    {
      std::unique_lock lock(lane.mutex);
      lane.wake.wait(lock, [&] { return lane.stop || !lane.jobs.empty(); });
      if (lane.stop) return;
      // The job is moved out under the lock and run after the lock is released, so posts to this
      // lane never wait on a running job.
      job = std::move(lane.jobs.front());
      lane.jobs.pop_front();
    }
    job(number);
  }
}
