#pragma once
// The threads that answer the proxy's requests. Each request is given with a
// key (its client's MAC) and runs on the thread that key falls to: the
// requests of one client run one after another in the order they came, on
// the state of that thread alone (its lane), while the requests of other
// clients are answered beside them.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RequestThreads {
 public:
  // A request's work, given the number of the lane it runs on.
  using Job = std::function<void(std::size_t lane)>;

  // `lanes` threads, each holding at most `queueLimit` requests waiting.
  RequestThreads(std::size_t lanes, std::size_t queueLimit);
  // Drops the requests still waiting and waits for the running ones.
  ~RequestThreads();
  RequestThreads(const RequestThreads&) = delete;
  RequestThreads& operator=(const RequestThreads&) = delete;

  // Queues the job on the key's lane; false (the job dropped) when that lane
  // already holds its limit of waiting requests.
  bool Post(std::size_t key, Job job);

 private:
  struct Lane {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;  // guarded by mutex
    bool stop = false;     // guarded by mutex
    std::thread thread;
  };
  static void Run(Lane& lane, std::size_t number);

  std::size_t queueLimit_;
  std::vector<std::unique_ptr<Lane>> lanes_;
};
