#pragma once
// Waiting on many sockets at once (epoll): each socket is registered with a
// key of the caller's choice, and a wait tells the keys of the sockets that
// can be read or, when asked for, written.
#include <cstdint>
#include <span>

#include "platform/net/socket/socket.h"

namespace tolmira::net {

class Readiness {
 public:
  struct Event {
    std::uint64_t key = 0;
    bool readable = false;  // also when an error is pending
    bool writable = false;
  };

  // `valid()` is false (and `error()` holds errno) when the system has no
  // descriptor to give.
  Readiness();

  bool valid() const { return poll_.valid(); }
  int error() const { return error_; }

  // Watches `socket` for reading, and for writing when `writable`; 0 or
  // errno. `change` changes what is watched, `remove` ends the watch.
  int add(const Socket& socket, std::uint64_t key, bool writable);
  int change(const Socket& socket, std::uint64_t key, bool writable);
  void remove(const Socket& socket);

  // Waits up to `timeout` for ready sockets and fills `events` with them:
  // their number (0 when none came in time or a signal came), or -errno.
  int wait(std::span<Event> events, Milliseconds timeout);

 private:
  int control(int operation, const Socket& socket, std::uint64_t key, bool writable);

  Socket poll_;
  int error_ = 0;
};

}  // namespace tolmira::net
