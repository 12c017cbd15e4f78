/*
 * Wraps one epoll descriptor. Sockets are registered under a key the caller picks with add,
 * updated with change and dropped with remove. wait copies up to 256 ready entries back as the key
 * plus readable and writable flags.
 */
#include "platform/net/socket/readiness.h"

#include <sys/epoll.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tolmira::net {

namespace {

// Events taken from the system per wait at most.
constexpr std::size_t kMostPerWait = 256;

}  // namespace

// EPOLL_CLOEXEC keeps the descriptor out of child processes; on failure poll_ stays invalid and
// errno is kept for error().
Readiness::Readiness() : poll_(::epoll_create1(EPOLL_CLOEXEC)) {
  if (!poll_.valid()) error_ = errno;
}

int Readiness::control(int operation, const Socket& socket, std::uint64_t key, bool writable) {
  epoll_event event{};
  // Reading is always watched, and each call sets the whole mask, so change with writable false
  // stops write reports.
  event.events = EPOLLIN | (writable ? EPOLLOUT : 0u);
  event.data.u64 = key;
  return ::epoll_ctl(poll_.native(), operation, socket.native(), &event) == 0 ? 0 : errno;
}

int Readiness::add(const Socket& socket, std::uint64_t key, bool writable) {
  return control(EPOLL_CTL_ADD, socket, key, writable);
}

int Readiness::change(const Socket& socket, std::uint64_t key, bool writable) {
  return control(EPOLL_CTL_MOD, socket, key, writable);
}

void Readiness::remove(const Socket& socket) { ::epoll_ctl(poll_.native(), EPOLL_CTL_DEL, socket.native(), nullptr); }

int Readiness::wait(std::span<Event> events, Milliseconds timeout) {
  std::array<epoll_event, kMostPerWait> ready;
  const int most = static_cast<int>(std::min(events.size(), ready.size()));
  // A negative timeout becomes 0, so wait never blocks without limit; the count is capped by both
  // the caller's span and the local array.
  const int n = ::epoll_wait(poll_.native(), ready.data(), most, static_cast<int>(std::max<Milliseconds::rep>(0, timeout.count())));
  if (n < 0) return errno == EINTR ? 0 : -errno;
  for (int i = 0; i < n; ++i) {
    const epoll_event& event = ready[static_cast<std::size_t>(i)];
    // An error or hang-up counts as readable, so the caller's next read is what sees it.
    events[static_cast<std::size_t>(i)] = {event.data.u64, (event.events & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0,
                                           (event.events & EPOLLOUT) != 0};
  }
  return n;
}

}  // namespace tolmira::net
