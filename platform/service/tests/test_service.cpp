/*
 * Implements the test service and the child process used by the dispatcher tests. `Child` forks
 * and runs its body with the write end of a pipe; the parent reads newline-terminated reports from
 * the read end. `TestService` registers a control handler, moves through start pending and
 * running, and waits on a condition variable until a stop control sets `stop_`. Each state change
 * goes through `set_state`, and each event is reported as one line.
 */
#include "platform/service/tests/test_service.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/text/text.h"

namespace tolmira::service::test {

void report_line(int fd, const std::string& line) {
  const std::string text = line + "\n";
  // One `write` per line; the result is discarded. With fd -1, as the standalone test program
  // passes, the write fails and nothing is reported.
  const ssize_t written = ::write(fd, text.data(), text.size());
  static_cast<void>(written);
}

TestService::TestService(std::string name, DWORD accepted, int report_fd, int go_fd)
    : name_(std::move(name)), accepted_(accepted), report_fd_(report_fd), go_fd_(go_fd) {}

SERVICE_TABLE_ENTRY TestService::entry() {
  // The callback captures `this`, so the `TestService` must outlive the dispatcher run; the
  // arguments it is given are ignored.
  return {text::widen(name_), [this](const std::vector<std::wstring>&) { main(); }, {}};
}

void TestService::main() {
  // Registration fills `handle_`, which every later `set_state` uses; without it the service
  // reports the failure and never sets a state.
  if (RegisterServiceCtrlHandler(text::widen(name_), [this](DWORD control) { handle(control); }, handle_) !=
      ERROR_SUCCESS) {
    report_line(report_fd_, name_ + " has no handler");
    return;
  }
  set_state(SERVICE_START_PENDING);
  if (go_fd_ >= 0) {
    char go = 0;
    // The read is retried only on EINTR; a byte, end of file or any other error all let the start
    // go on.
    while (::read(go_fd_, &go, 1) < 0 && errno == EINTR) {
    }
  }
  set_state(SERVICE_RUNNING);
  report_line(report_fd_, name_ + " running");
  std::unique_lock lock(mutex_);
  // The predicate covers a stop that arrives before the wait begins, since `stop_` is set under
  // the same mutex.
  stopped_.wait(lock, [this] { return stop_; });
  lock.unlock();
  set_state(SERVICE_STOPPED);
  report_line(report_fd_, name_ + " stopped");
}

void TestService::handle(DWORD control) {
  SERVICE_STATUS status;
  // The current state is read first so that an unknown control can set it again unchanged.
  QueryServiceStatus(text::widen(name_), status);
  switch (control) {
    case SERVICE_CONTROL_STOP: set_state(SERVICE_STOP_PENDING); break;
    case SERVICE_CONTROL_PAUSE: set_state(SERVICE_PAUSED); break;
    case SERVICE_CONTROL_CONTINUE: set_state(SERVICE_RUNNING); break;
    default: set_state(status.dwCurrentState); break;
  }
  QueryServiceStatus(text::widen(name_), status);
  // The state is read again after the change, e.g. stop (1) gives stop pending (3) and the line
  // "Alpha 1 -> 3".
  report_line(report_fd_, name_ + " " + std::to_string(control) + " -> " + std::to_string(status.dwCurrentState));
  if (control == SERVICE_CONTROL_STOP) {
    std::lock_guard lock(mutex_);
    stop_ = true;
    stopped_.notify_all();
  }
}

void TestService::set_state(DWORD state) {
  SERVICE_STATUS status;
  status.dwServiceType = SERVICE_WIN32_SHARE_PROCESS;
  status.dwCurrentState = state;
  // While starting, stopping or stopped the service accepts no controls; only in settled states
  // does it accept `accepted_`.
  const bool settled = state != SERVICE_START_PENDING && state != SERVICE_STOP_PENDING && state != SERVICE_STOPPED;
  status.dwControlsAccepted = settled ? accepted_ : 0;
  SetServiceStatus(handle_, status);
}

Child::Child(const std::function<int(int report_fd)>& body) {
  int ends[2];
  // If the pipe cannot be made, no child exists and `report_fd_` stays -1, so `next_line` returns
  // empty at once.
  if (::pipe(ends) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ends[0]);
    ::_exit(body(ends[1]));
  }
  ::close(ends[1]);
  report_fd_ = ends[0];
}

Child::~Child() {
  // A child not yet reaped by `exit_status` is killed and reaped here.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (report_fd_ >= 0) ::close(report_fd_);
}

void Child::signal(int signal_number) const { ::kill(pid_, signal_number); }

std::string Child::next_line() {
  while (pending_.find('\n') == std::string::npos) {
    char buffer[256];
    const ssize_t got = ::read(report_fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // At end of file or on error, whatever partial text is buffered is returned and the buffer is
    // emptied; with nothing buffered the result is empty.
    if (got <= 0) return std::exchange(pending_, std::string());
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t end = pending_.find('\n');
  std::string line = pending_.substr(0, end);
  // Removes the line and its newline; any later text stays buffered for the next call.
  pending_.erase(0, end + 1);
  return line;
}

std::vector<std::string> Child::lines_until(const std::string& line) {
  std::vector<std::string> lines;
  do {
    lines.push_back(next_line());
  } while (lines.back() != line && !lines.back().empty());
  return lines;
}

std::vector<std::string> Child::remaining_lines() {
  std::vector<std::string> lines;
  for (std::string line = next_line(); !line.empty(); line = next_line()) lines.push_back(line);
  return lines;
}

int Child::exit_status() {
  int status = 0;
  if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
  // Cleared so that the destructor does not signal a process that has already been reaped.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tolmira::service::test
