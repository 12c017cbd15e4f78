#pragma once
// A program started by a test: by default its standard input and output are
// pipes to the test and its standard error is the test's. Ending it is
// bounded: SIGTERM, then SIGKILL when it does not end in time.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::testing {

// Where a child's standard streams go.
struct ChildStreams {
  // -1: pipes to the test; otherwise its input and output are this
  // descriptor (a connected socket, as inetd hands one to a server).
  int descriptor = -1;
  // Its standard error joins its output.
  bool error_to_output = false;
};

class ChildProcess {
 public:
  // Starts argv[0] (a path) with the arguments and the test's environment,
  // `environment` ("NAME=value") taking precedence over it. Throws
  // std::runtime_error on failure.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                        ChildStreams streams = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its output without the line end; none when the output
  // ends or no line comes within the time.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // The rest of its output, up to its end; none when it has not ended within
  // the time.
  std::optional<std::string> read_to_end(std::chrono::milliseconds timeout);
  bool write_line(std::string_view line);
  void close_input();

  pid_t pid() const { return pid_; }

  // Waits for it to end by itself: its wait status, none after the time.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  // Sends SIGTERM and waits; SIGKILL after the time. Its wait status.
  int terminate(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Sends SIGKILL at once (a crash, or kill -9) and waits: its wait status.
  int kill_now(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  // Reads what has come within the time into buffered_: false at the end of
  // the output or when nothing came.
  bool read_more(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
  bool ended_ = false;
  std::optional<int> status_;
};

// The exit code in a wait status; -1 when the program did not exit.
int exit_code(int status);

}  // namespace tolmira::testing
