#pragma once
// Owned socket descriptors and the bounded, interruptible waits and transfers
// that every protocol of the system uses.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tolmira::net {

using Milliseconds = std::chrono::milliseconds;

// Ends waits from another thread: every wait given an Interrupter returns
// `interrupted` at once after `interrupt()`, and keeps doing so (the signal
// is never cleared), so a stop cannot be missed between two waits.
class Interrupter {
 public:
  Interrupter();
  ~Interrupter();
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

  void interrupt();
  bool interrupted() const;
  int native() const { return fd_; }

 private:
  int fd_;
};

// One socket descriptor, closed on destruction. Move-only.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool valid() const { return fd_ >= 0; }
  int native() const { return fd_; }
  void close();
  // Ends the sending direction (the peer reads end of stream); the socket
  // stays open for reading.
  void shutdown_send();
  // Ends both directions, which also wakes a thread blocked on the socket.
  void shutdown_both();

 private:
  int fd_ = -1;
};

enum class IoStatus {
  ok,           // the wait or transfer completed
  timeout,      // the time ran out first
  closed,       // the peer closed the connection (end of stream)
  interrupted,  // the Interrupter was signalled
  error,        // the system reported an error (errno is kept in the result)
};

struct IoResult {
  IoStatus status = IoStatus::ok;
  std::size_t bytes = 0;  // bytes moved, also when the transfer ended early
  int error = 0;          // errno for IoStatus::error

  bool ok() const { return status == IoStatus::ok; }
};

// Whether errno `error` says the system had no descriptor or memory to give
// (EMFILE, ENFILE, ENOBUFS, ENOMEM): trying again at once fails the same way.
bool lacks_resources(int error);

// Waits until `socket` can be read (or has an error or end of stream
// pending). `stop` may be null.
IoResult wait_readable(const Socket& socket, Milliseconds timeout, const Interrupter* stop);

// Waits until `socket` can be written (or a pending connect has ended).
IoResult wait_writable(const Socket& socket, Milliseconds timeout, const Interrupter* stop);

// Sends every byte, waiting at most `timeout` in all.
IoResult send_all(const Socket& socket, std::span<const std::uint8_t> data, Milliseconds timeout,
                  const Interrupter* stop);

// One receive of at most `buffer.size()` bytes once data is there; `closed`
// with 0 bytes at end of stream.
IoResult receive_some(const Socket& socket, std::span<std::uint8_t> buffer, Milliseconds timeout,
                      const Interrupter* stop);

// Receives exactly `buffer.size()` bytes within `timeout` in all; a peer
// that closes early gives `closed` with the count received so far.
IoResult receive_exactly(const Socket& socket, std::span<std::uint8_t> buffer, Milliseconds timeout,
                         const Interrupter* stop);

// Reads and drops whatever has already arrived, without waiting; returns the
// number of bytes dropped. End of stream or an error stops it.
std::size_t discard_pending(const Socket& socket);

}  // namespace tolmira::net
