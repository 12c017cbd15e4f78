/*
 * Spawns a program with posix_spawn, wiring its stdin and stdout either to close-on-exec pipes
 * whose parent ends it keeps or to one given descriptor, and opens a pidfd so waits can time out.
 * Output goes through buffered_, which read_more fills by polling until a deadline; read_line and
 * read_to_end take their results from it. wait reaps the child once and caches the status, which
 * terminate, kill_now and the destructor check first, so a reaped pid is never signalled again.
 */
#include "testing/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace tolmira::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up so poll never wakes early: 2.3 ms left gives 3; a passed deadline gives 0, a poll that
// returns at once.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Both ends of a pipe, closed unless released.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() {
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    for (const int end : ends) {
      if (end >= 0) close(end);
    }
  }
  int release(int which) { return std::exchange(ends[which], -1); }
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           ChildStreams streams) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::optional<Pipe> to_child;
  std::optional<Pipe> from_child;
  if (streams.descriptor >= 0) {
    posix_spawn_file_actions_adddup2(&actions, streams.descriptor, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, streams.descriptor, STDOUT_FILENO);
  } else {
    to_child.emplace();
    from_child.emplace();
    posix_spawn_file_actions_adddup2(&actions, to_child->ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child->ends[1], STDOUT_FILENO);
  }
  // File actions run in order, so stderr gets whatever stdout has already become, the pipe or the
  // given descriptor.
  if (streams.error_to_output) posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // getenv takes the first of two equal names: ours come first.
  std::vector<char*> env;
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);

  const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // On failure the Pipe destructors close all four pipe ends.
  if (spawned != 0) throw std::runtime_error("cannot start " + argv.front());
  // Released ends survive in the parent; the child's ends are closed when the Pipes go out of
  // scope.
  if (to_child) input_ = to_child->release(1);
  if (from_child) output_ = from_child->release(0);
  // May fail and leave -1, in which case wait blocks in waitpid without a timeout.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
  // Can block for up to twice terminate's default timeout.
  if (!status_) terminate();
  if (input_ >= 0) close(input_);
  if (output_ >= 0) close(output_);
  if (pidfd_ >= 0) close(pidfd_);
}

bool ChildProcess::read_more(Clock::time_point deadline) {
  // ended_ stays set once end of file is seen; with a given descriptor there is no output_ to
  // read.
  if (ended_ || output_ < 0) return false;
  while (true) {
    pollfd fd{output_, POLLIN, 0};
    const int ready = poll(&fd, 1, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(output_, chunk, sizeof chunk);
    // A read error is treated the same as end of file.
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    buffered_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // With "ab\ncd" buffered this returns "ab" and keeps "cd"; a last line without a newline is
    // left for read_to_end.
    if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    if (!read_more(deadline)) return std::nullopt;
  }
}

std::optional<std::string> ChildProcess::read_to_end(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (read_more(deadline)) {
  }
  // A timeout leaves the buffered output in place for a later call.
  if (!ended_) return std::nullopt;
  return std::exchange(buffered_, {});
}

bool ChildProcess::write_line(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  // A short write counts as failure and is not retried.
  return input_ >= 0 && write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::close_input() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  if (pidfd_ >= 0) {
    pollfd fd{pidfd_, POLLIN, 0};
    const auto deadline = Clock::now() + timeout;
    int ready;
    while ((ready = poll(&fd, 1, remaining_ms(deadline))) < 0 && errno == EINTR) {
    }
    if (ready == 0) return std::nullopt;
  }
  int status = 0;
  // status_ is set only when this call reaped the child; otherwise status_ is returned unchanged.
  if (waitpid(pid_, &status, 0) == pid_) status_ = status;
  return status_;
}

int ChildProcess::terminate(std::chrono::milliseconds timeout) {
  if (status_) return *status_;
  kill(pid_, SIGTERM);
  // SIGKILL gets a second full timeout, so this can take twice the timeout before returning -1.
  if (const auto status = wait(timeout)) return *status;
  kill(pid_, SIGKILL);
  return wait(timeout).value_or(-1);
}

int ChildProcess::kill_now(std::chrono::milliseconds timeout) {
  if (status_) return *status_;
  kill(pid_, SIGKILL);
  return wait(timeout).value_or(-1);
}

// exit(3) gives 3; death by a signal gives -1.
int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace tolmira::testing
