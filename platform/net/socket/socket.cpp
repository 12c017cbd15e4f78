/*
 * Implements owned descriptors and the waits and transfers built on poll. Every wait and transfer
 * passes through wait_for, which polls the socket together with an optional Interrupter eventfd
 * until a deadline. Sends and receives use MSG_DONTWAIT: each first waits for readiness, then
 * tries once, and loops on EINTR or EAGAIN. A transfer's timeout is a total: the deadline is fixed
 * once and every retry gets only what remains of it.
 */
#include "platform/net/socket/socket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tolmira::net {

namespace {

using Clock = std::chrono::steady_clock;

Milliseconds remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
  // Clamps to 0 once the deadline has passed. The cast truncates, so 0.9 ms left counts as 0 and
  // leads to one last poll that does not block.
  return left.count() > 0 ? left : Milliseconds(0);
}

// Waits for `events` on `fd`, retrying after signals, until the deadline.
IoResult wait_for(int fd, short events, Clock::time_point deadline, const Interrupter* stop) {
  for (;;) {
    if (stop != nullptr && stop->interrupted()) return {IoStatus::interrupted};
    // Without a stop only the first entry is polled (count 1), so the -1 placeholder is never
    // looked at.
    pollfd fds[2] = {{fd, events, 0}, {stop != nullptr ? stop->native() : -1, POLLIN, 0}};
    const auto left = remaining(deadline);
    const int ready = ::poll(fds, stop != nullptr ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return {IoStatus::error, 0, errno};
    }
    // The stop is checked before readiness, so an interrupt wins even when the socket is ready
    // too.
    if (stop != nullptr && (fds[1].revents & POLLIN) != 0) return {IoStatus::interrupted};
    if (ready > 0 && fds[0].revents != 0) return {IoStatus::ok};
    // A poll with nothing left that found nothing ends the wait; any other empty return polls
    // again with the time remaining.
    if (left.count() == 0) return {IoStatus::timeout};
  }
}

}  // namespace

Interrupter::Interrupter() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Interrupter::~Interrupter() {
  if (fd_ >= 0) ::close(fd_);
}

void Interrupter::interrupt() {
  const std::uint64_t one = 1;
  // Adds 1 to the eventfd counter. Nothing reads the counter back, so it stays readable and every
  // later wait sees the interrupt.
  [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

bool Interrupter::interrupted() const {
  pollfd fd = {fd_, POLLIN, 0};
  // A zero timeout only looks; it neither blocks nor clears the counter.
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

Socket::~Socket() { close(); }

Socket::Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Socket::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void Socket::shutdown_send() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void Socket::shutdown_both() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

bool lacks_resources(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }

IoResult wait_readable(const Socket& socket, Milliseconds timeout, const Interrupter* stop) {
  return wait_for(socket.native(), POLLIN, Clock::now() + timeout, stop);
}

IoResult wait_writable(const Socket& socket, Milliseconds timeout, const Interrupter* stop) {
  return wait_for(socket.native(), POLLOUT, Clock::now() + timeout, stop);
}

IoResult send_all(const Socket& socket, std::span<const std::uint8_t> data, Milliseconds timeout,
                  const Interrupter* stop) {
  const auto deadline = Clock::now() + timeout;
  std::size_t sent = 0;
  while (sent < data.size()) {
    IoResult waited = wait_for(socket.native(), POLLOUT, deadline, stop);
    if (!waited.ok()) return {waited.status, sent, waited.error};
    const auto n = ::send(socket.native(), data.data() + sent, data.size() - sent,
                          MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      // Readiness can be stale by the time of the send, so EAGAIN just waits again against the
      // same deadline.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return {IoStatus::error, sent, errno};
    }
    sent += static_cast<std::size_t>(n);
  }
  return {IoStatus::ok, sent};
}

IoResult receive_some(const Socket& socket, std::span<std::uint8_t> buffer, Milliseconds timeout,
                      const Interrupter* stop) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    IoResult waited = wait_for(socket.native(), POLLIN, deadline, stop);
    if (!waited.ok()) return waited;
    const auto n = ::recv(socket.native(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n > 0) return {IoStatus::ok, static_cast<std::size_t>(n)};
    if (n == 0) return {IoStatus::closed};
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return {IoStatus::error, 0, errno};
  }
}

IoResult receive_exactly(const Socket& socket, std::span<std::uint8_t> buffer, Milliseconds timeout,
                         const Interrupter* stop) {
  const auto deadline = Clock::now() + timeout;
  std::size_t received = 0;
  while (received < buffer.size()) {
    // Each receive gets only what is left of the common deadline. Bytes from the last receive are
    // counted before its status is checked, so an early close still reports the full count.
    IoResult part = receive_some(socket, buffer.subspan(received), remaining(deadline), stop);
    received += part.bytes;
    if (!part.ok()) return {part.status, received, part.error};
  }
  return {IoStatus::ok, received};
}

std::size_t discard_pending(const Socket& socket) {
  std::uint8_t scratch[1024];
  std::size_t dropped = 0;
  for (;;) {
    const auto n = ::recv(socket.native(), scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) {
      dropped += static_cast<std::size_t>(n);
      continue;
    }
    // Stops silently on end of stream (0), on EAGAIN when nothing more is queued, or on any other
    // error.
    if (n < 0 && errno == EINTR) continue;
    return dropped;
  }
}

}  // namespace tolmira::net
