#include "platform/service/signal_controls.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <mutex>

#include "platform/fs/errors.h"
#include "platform/service/service_types.h"

namespace tolmira::service {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGHUP};
constexpr unsigned char kWake = 0;

// The pipe is made on first use and kept for the life of the process, so
// that a signal arriving while a dispatcher ends never writes to a closed
// (or reused) descriptor.
std::atomic<int> g_write_end{-1};
int g_read_end = -1;
std::mutex g_pipe_mutex;

LONG make_pipe() {
  std::lock_guard lock(g_pipe_mutex);
  if (g_read_end >= 0) return ERROR_SUCCESS;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return fs::error_from_errno(errno);
  g_read_end = ends[0];
  g_write_end.store(ends[1]);
  return ERROR_SUCCESS;
}

void write_byte(unsigned char byte) {
  const int fd = g_write_end.load(std::memory_order_relaxed);
  if (fd < 0) return;
  // A full pipe already holds a wake; a lost byte is harmless then.
  const ssize_t written = ::write(fd, &byte, 1);
  static_cast<void>(written);
}

extern "C" void on_control_signal(int signal_number) {
  const int saved_errno = errno;
  write_byte(static_cast<unsigned char>(signal_number));
  errno = saved_errno;
}

// Everything waiting in the pipe: the signals, without the wakes.
std::vector<int> drain() {
  std::vector<int> signals;
  unsigned char buffer[256];
  while (true) {
    const ssize_t got = ::read(g_read_end, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != kWake) signals.push_back(buffer[i]);
    }
  }
  return signals;
}

}  // namespace

DWORD control_for_signal(int signal_number) {
  switch (signal_number) {
    case SIGUSR1: return SERVICE_CONTROL_PAUSE;
    case SIGUSR2: return SERVICE_CONTROL_CONTINUE;
    case SIGHUP: return SERVICE_CONTROL_INTERROGATE;
    default: return SERVICE_CONTROL_STOP;
  }
}

SignalControls::SignalControls() {
  error_ = make_pipe();
  if (error_ != ERROR_SUCCESS) return;
  drain();  // left over from an earlier dispatcher
  struct sigaction action {};
  action.sa_handler = on_control_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  previous_.resize(std::size(kSignals));
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
}

SignalControls::~SignalControls() {
  for (std::size_t i = 0; i < previous_.size(); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
}

std::vector<int> SignalControls::wait() {
  pollfd readable{g_read_end, POLLIN, 0};
  while (::poll(&readable, 1, -1) < 0 && errno == EINTR) {
  }
  return drain();
}

void SignalControls::wake() { write_byte(kWake); }

}  // namespace tolmira::service
