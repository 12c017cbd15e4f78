#pragma once
// A program started by a test: its standard input and output are pipes to
// the test, its standard error is the test's. Ending it is bounded: SIGTERM,
// then SIGKILL when it does not end in time.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::testing {

class ChildProcess {
 public:
  // Starts argv[0] (a path) with the arguments and the test's environment
  // plus `environment` ("NAME=value"). Throws std::runtime_error on failure.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its output without the line end; none when the output
  // ends or no line comes within the time.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  bool write_line(std::string_view line);
  void close_input();

  // Waits for it to end by itself: its wait status, none after the time.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  // Sends SIGTERM and waits; SIGKILL after the time. Its wait status.
  int terminate(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
  std::optional<int> status_;
};

}  // namespace tolmira::testing
