#pragma once
// A network namespace of a test's own: created with `ip netns add` under a
// name of this process, its loopback interface up, removed when the test
// ends. Traffic inside it never leaves it.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tolmira::net::testing {

class NetworkNamespace {
 public:
  // Throws std::runtime_error when the namespace cannot be made.
  NetworkNamespace();
  ~NetworkNamespace();
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;

  const std::string& name() const { return name_; }

  // The start of a command line that runs a program inside the namespace.
  std::vector<std::string> exec_prefix() const { return {"/usr/sbin/ip", "netns", "exec", name_}; }

  // Runs a program inside the namespace and waits for it; throws
  // std::runtime_error when it fails.
  void run(const std::vector<std::string>& argv) const;

  // Runs fn on a thread that has entered the namespace (sockets it opens
  // belong there) and returns its result.
  template <typename F>
  auto inside(F fn) const -> std::invoke_result_t<F> {
    std::invoke_result_t<F> result{};
    std::string failure;
    std::thread worker([&] {
      const int fd = ::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
        failure = "cannot enter network namespace " + name_;
      } else {
        result = fn();
      }
      if (fd >= 0) ::close(fd);
    });
    worker.join();
    if (!failure.empty()) throw std::runtime_error(failure);
    return result;
  }

 private:
  std::string name_;
};

}  // namespace tolmira::net::testing
