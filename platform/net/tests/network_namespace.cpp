/*
 * Gives tests a named Linux network namespace that exists for the object's lifetime, created and
 * deleted with the ip tool. Each name joins the process id and a counter, so successive objects
 * and parallel processes do not collide. If bringing up loopback fails, the constructor deletes
 * the namespace again, so a throwing constructor leaves none behind.
 */
#include "platform/net/tests/network_namespace.h"

#include <sys/wait.h>

#include <atomic>
#include <chrono>

#include "testing/termsim/process/piped_child.h"

namespace tolmira::net::testing {

namespace {

constexpr std::chrono::seconds kCommandTimeout{30};

std::string new_name() {
  static std::atomic<int> counter{0};
  return "tolmira-t" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Runs a command and waits for it; true when it exited with 0.
bool run_command(const std::vector<std::string>& argv) {
  tolmira::testing::ChildProcess process(argv);
  // Closing the child's input gives it end of input at once rather than a pipe left open.
  process.close_input();
  const auto status = process.wait(kCommandTimeout);
  // A missing status, a signal or a non-zero exit all count as failure.
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace

NetworkNamespace::NetworkNamespace() : name_(new_name()) {
  if (!run_command({"/usr/sbin/ip", "netns", "add", name_})) {
    throw std::runtime_error("cannot create network namespace " + name_);
  }
  try {
    run({"/usr/sbin/ip", "link", "set", "lo", "up"});
  } catch (...) {
    run_command({"/usr/sbin/ip", "netns", "delete", name_});
    throw;
  }
}

// A failed delete is ignored here, as a destructor cannot report it by throwing.
NetworkNamespace::~NetworkNamespace() { run_command({"/usr/sbin/ip", "netns", "delete", name_}); }

void NetworkNamespace::run(const std::vector<std::string>& argv) const {
  std::vector<std::string> command = exec_prefix();
  command.insert(command.end(), argv.begin(), argv.end());
  if (!run_command(command)) {
    std::string text;
    for (const auto& word : command) text += word + " ";
    throw std::runtime_error("command failed: " + text);
  }
}

}  // namespace tolmira::net::testing
