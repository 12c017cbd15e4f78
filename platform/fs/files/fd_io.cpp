/*
 * Owns a file descriptor so that it is closed once, and repeats read and write calls across
 * interruptions and short transfers.
 */
#include "platform/fs/files/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace tolmira::fs {

UniqueFd::~UniqueFd() { close(); }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check, a self-move would close the descriptor and then take back the -1 left
  // behind.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  const int rc = ::close(fd_);
  // Set to -1 even when close fails, so the destructor never closes that number a second time.
  fd_ = -1;
  return rc == 0 ? 0 : errno;
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A short write leaves the rest in the view for the next call.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

long read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

int read_rest(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const long n = read_some(fd, buffer, sizeof buffer);
    if (n < 0) return errno;
    if (n == 0) return 0;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace tolmira::fs
