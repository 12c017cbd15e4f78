/*
 * Starts a program with posix_spawn, hands it the given input on its standard input, throws away
 * its standard output and keeps the start of its standard error, then waits for it to end until
 * one deadline. Pipe owns both ends of a close-on-exec pipe and closes whatever is still open when
 * it goes out of scope. RunChild closes the parent's copies of the child's ends right after the
 * spawn, so that the child sees its input end and the parent sees end of file on the error pipe.
 * The same deadline covers the reading of the error text and the wait for the exit; a child still
 * running after it is reaped by a detached thread.
 */
#include "terminal/agent/terminal/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Only the first this many bytes of the error text are kept, but reading goes on past the limit,
// so a child that writes more is not stopped by a full pipe.
constexpr std::size_t kErrorTextLimit = 400;

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // With O_CLOEXEC the child inherits only the descriptors that the file actions duplicate onto
    // 0 and 2, because a dup2 target does not carry the flag.
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  bool valid() const { return read >= 0 && write >= 0; }
};

}  // namespace

ChildOutcome RunChild(const std::vector<std::string>& argv, const std::string& workingFolder, const std::string& input,
                      std::chrono::milliseconds wait) {
  ChildOutcome outcome;
  Pipe in;
  Pipe err;
  // An outcome with started false and no exit code means nothing was run.
  if (!in.valid() || !err.valid() || argv.empty()) return outcome;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  // The agent blocks its stop signals in every thread; the child starts
  // with none blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Without closing the parent's write end of the error pipe, the read below would never see end
  // of file and would always wait out the deadline.
  in.CloseRead();
  err.CloseWrite();
  if (spawned != 0) return outcome;
  outcome.started = true;

  // The input is small (a few settings lines); a program that does not read
  // it just sees its input end.
  if (!input.empty()) (void)!::write(in.write, input.data(), input.size());
  in.CloseWrite();

  // Collect the error text until the program closes it or the wait ends.
  const auto deadline = Clock::now() + wait;
  pollfd readable{err.read, POLLIN, 0};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A timeout (0) or a poll error (-1) ends the collection just as a spent deadline does.
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t got = ::read(err.read, buffer, sizeof buffer);
    if (got <= 0) break;
    // With 390 bytes kept and 256 read, the text grows to 646 bytes, and the resize below cuts it
    // back to 400.
    if (outcome.errorText.size() < kErrorTextLimit) outcome.errorText.append(buffer, static_cast<std::size_t>(got));
  }
  if (outcome.errorText.size() > kErrorTextLimit) outcome.errorText.resize(kErrorTextLimit);

  int status = 0;
  // A pidfd becomes readable when the process ends, so the remaining time can be waited in one
  // poll; when it cannot be opened, the exit is checked only once, without waiting.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ended{pidfd, POLLIN, 0};
    poll(&ended, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    ::close(pidfd);
  }
  if (waitpid(pid, &status, WNOHANG) == pid) {
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    else outcome.exitCode = 128 + WTERMSIG(status);
  } else {
    // Still running: reaped when it ends.
    std::thread([pid] {
      int ignored = 0;
      waitpid(pid, &ignored, 0);
    }).detach();
  }
  return outcome;
}
