/*
 * Connects snmpd's pass_persist back ends to the simulator over abstract Unix stream sockets. The
 * simulator opens a non-blocking listener by name. The back end, a separate process, connects to
 * that name, writes its unit's address and a newline, and then copies bytes both ways between its
 * standard input and output and the socket until one side ends.
 */
#include "testing/termsim/agent/pass_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tolmira::termsim {

namespace {

socklen_t abstract_address(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The name is cut to leave room for the leading NUL. The returned length covers only the family,
  // that NUL and the name, so no trailing zeros join the address: on Linux, "pass0" gives 2 + 1 +
  // 5 = 8.
  const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);  // leading NUL: abstract
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    // An interrupted write is retried, and a write of zero bytes counts as failure, so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies what `from` holds to `to`: false when `from` ended or `to` failed.
bool relay(int from, int to) {
  char buffer[4096];
  const ssize_t n = read(from, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  return n > 0 && write_all(to, buffer, static_cast<std::size_t>(n));
}

}  // namespace

int listen_pass_socket(const std::string& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address;
  const socklen_t length = abstract_address(name, address);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int run_pass_back_end(const std::string& name, const std::string& address) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un peer;
  const socklen_t length = abstract_address(name, peer);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&peer), length) != 0) return 1;
  const std::string greeting = address + "\n";
  if (!write_all(fd, greeting.data(), greeting.size())) return 1;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {fd, POLLIN, 0}};
  while (poll(fds, 2, -1) >= 0 || errno == EINTR) {
    // A hang-up also sets revents, and the read then returns 0, so either side closing ends the
    // loop.
    if (fds[0].revents != 0 && !relay(STDIN_FILENO, fd)) break;
    if (fds[1].revents != 0 && !relay(fd, STDOUT_FILENO)) break;
  }
  close(fd);
  return 0;
}

}  // namespace tolmira::termsim
