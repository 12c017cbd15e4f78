#pragma once
// Test support for the dispatcher: a service written the way service
// programs write theirs, and a child process that runs a dispatcher and
// reports what happens in it as lines on a pipe.
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/service/dispatcher.h"

namespace tolmira::service::test {

// Writes one line to the report pipe (a single write, so lines of several
// threads never mix).
void report_line(int fd, const std::string& line);

// A service that registers its handler, reports start pending, waits for a
// byte on `go_fd` when one is given, reports running with the controls it
// accepts and waits for its stop control; then it reports stopped. It
// reports "NAME running", "NAME stopped" and, for each control, "NAME
// CONTROL -> STATE" with the state it then has.
class TestService {
 public:
  TestService(std::string name, DWORD accepted, int report_fd, int go_fd = -1);

  SERVICE_TABLE_ENTRY entry();

 private:
  void main();
  void handle(DWORD control);
  void set_state(DWORD state);

  std::string name_;
  DWORD accepted_;
  int report_fd_;
  int go_fd_;
  SERVICE_STATUS_HANDLE handle_ = 0;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
};

// A child process that runs `body` with the write end of a report pipe and
// exits with its result.
class Child {
 public:
  explicit Child(const std::function<int(int report_fd)>& body);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void signal(int signal_number) const;
  // The next report line; empty at the end of the reports.
  std::string next_line();
  // Lines up to and including `line`.
  std::vector<std::string> lines_until(const std::string& line);
  // The rest of the lines, then the exit status (-1 unless it exited).
  std::vector<std::string> remaining_lines();
  int exit_status();

 private:
  pid_t pid_ = -1;
  int report_fd_ = -1;
  std::string pending_;
};

}  // namespace tolmira::service::test
