/*
 * Creates and removes the Unix-domain stream socket file that a server listens on, and opens a
 * caller's blocking connection to it, mapping errno values to RPC statuses. open binds the socket
 * and reclaims a leftover socket file only when a probe connect to it is refused. It then sets the
 * file's group and mode 0660 and listens. The listener records the file's device and inode, so its
 * destructor unlinks only the file it created.
 */
#include "platform/rpc/pipe_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tolmira::rpc {

namespace {

constexpr mode_t kPipeMode = 0660;

sockaddr_un address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and at most size-1 bytes are copied, so sun_path always ends in a zero
  // byte.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

net::Socket make_local_socket(int flags) {
  return net::Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
}

int connect_errno(const net::Socket& socket, const std::filesystem::path& path) {
  const sockaddr_un address = address_of(path);
  for (;;) {
    if (::connect(socket.native(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    // A connect interrupted by a signal is retried; otherwise the errno value itself is returned,
    // or 0 on success.
    if (errno != EINTR) return errno;
  }
}

// True when the socket file at `path` has no server behind it any more.
bool is_stale_socket(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow links, and anything that is not a socket file, such as a regular file,
  // is never considered stale.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  // The probe is non-blocking, so a live server with a full queue yields EAGAIN rather than a
  // wait, and it is not taken as stale.
  const net::Socket probe = make_local_socket(SOCK_NONBLOCK);
  return probe.valid() && connect_errno(probe, path) == ECONNREFUSED;
}

int bind_to(const net::Socket& socket, const std::filesystem::path& path) {
  const sockaddr_un address = address_of(path);
  return ::bind(socket.native(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
}

}  // namespace

PipeListener::PipeListener(net::Socket socket, std::filesystem::path path, dev_t device, ino_t inode)
    : socket_(std::move(socket)), path_(std::move(path)), device_(device), inode_(inode) {}

PipeListener::~PipeListener() {
  struct stat info {};
  // The device and inode check leaves alone a socket file that another server bound after this
  // one's file was unlinked.
  if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) ::unlink(path_.c_str());
}

RPC_STATUS PipeListener::open(const std::filesystem::path& path, gid_t group, std::unique_ptr<PipeListener>& out) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return RPC_S_CANT_CREATE_ENDPOINT;

  net::Socket socket = make_local_socket(SOCK_NONBLOCK);
  if (!socket.valid()) return RPC_S_CANT_CREATE_ENDPOINT;
  int bound = bind_to(socket, path);
  if (bound == EADDRINUSE) {
    if (!is_stale_socket(path)) {
      struct stat info {};
      // A live server gives RPC_S_DUPLICATE_ENDPOINT. A file that is not a socket blocks the path,
      // gives RPC_S_CANT_CREATE_ENDPOINT and is left untouched.
      return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) ? RPC_S_DUPLICATE_ENDPOINT
                                                                         : RPC_S_CANT_CREATE_ENDPOINT;
    }
    ::unlink(path.c_str());
    bound = bind_to(socket, path);
  }
  if (bound != 0) return RPC_S_CANT_CREATE_ENDPOINT;

  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return RPC_S_CANT_CREATE_ENDPOINT;
  // From here on the listener's destructor removes the file on a failure.
  std::unique_ptr<PipeListener> listener(new PipeListener(std::move(socket), path, info.st_dev, info.st_ino));
  // chown is skipped when the wanted group is already the process's effective group; an owner of
  // -1 leaves the owner unchanged.
  if (group != ::getegid() && ::chown(path.c_str(), static_cast<uid_t>(-1), group) != 0)
    return RPC_S_CANT_CREATE_ENDPOINT;
  if (::chmod(path.c_str(), kPipeMode) != 0) return RPC_S_CANT_CREATE_ENDPOINT;
  if (::listen(listener->socket_.native(), SOMAXCONN) != 0) return RPC_S_CANT_CREATE_ENDPOINT;
  out = std::move(listener);
  return RPC_S_OK;
}

RPC_STATUS connect_to_pipe(const std::filesystem::path& path, net::Milliseconds timeout, net::Socket& out) {
  net::Socket socket = make_local_socket(0);
  if (!socket.valid()) return RPC_S_SERVER_UNAVAILABLE;
  // A blocking connect to a local socket waits while the server's queue is
  // full; the send time-out bounds that wait.
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  // For example, 2500 ms becomes tv_sec 2 and tv_usec 500000.
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(socket.native(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  switch (connect_errno(socket, path)) {
    case 0:
      out = std::move(socket);
      return RPC_S_OK;
    // The socket file's or folder's mode refused the caller. ENOENT and ECONNREFUSED, where
    // nothing listens, fall to the default.
    case EACCES:
    case EPERM:
      return RPC_S_ACCESS_DENIED;
    // These are what a connect gives back when the send time-out cuts it off.
    case EAGAIN:
    case EINPROGRESS:
      return RPC_S_SERVER_TOO_BUSY;
    default:
      return RPC_S_SERVER_UNAVAILABLE;
  }
}

}  // namespace tolmira::rpc
