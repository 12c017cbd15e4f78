#pragma once
// The local sockets under the pipe endpoints: the server's listening socket
// and a caller's connection.
#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "platform/net/socket/socket.h"
#include "platform/rpc/rpc_status.h"

namespace tolmira::rpc {

// A listening socket file, mode 0660, owned by the service's group. Its
// folder is created when missing. A socket file left behind by a server that
// is gone is replaced; one that a live server answers on is not. The file is
// removed again on destruction unless another server has replaced it since.
class PipeListener {
 public:
  // RPC_S_OK and the listener; RPC_S_DUPLICATE_ENDPOINT when a live server
  // listens there; RPC_S_CANT_CREATE_ENDPOINT for any other failure.
  static RPC_STATUS open(const std::filesystem::path& path, gid_t group, std::unique_ptr<PipeListener>& out);
  ~PipeListener();
  PipeListener(const PipeListener&) = delete;
  PipeListener& operator=(const PipeListener&) = delete;

  // Non-blocking, so that several threads may wait on it and accept.
  const net::Socket& socket() const { return socket_; }

 private:
  PipeListener(net::Socket socket, std::filesystem::path path, dev_t device, ino_t inode);

  net::Socket socket_;
  std::filesystem::path path_;
  dev_t device_;
  ino_t inode_;
};

// Connects to the socket at `path`, waiting at most `timeout` while the
// server's queue of connections is full. RPC_S_SERVER_UNAVAILABLE when
// nothing listens there, RPC_S_ACCESS_DENIED when the file's mode refuses
// the caller, RPC_S_SERVER_TOO_BUSY when the queue stayed full.
RPC_STATUS connect_to_pipe(const std::filesystem::path& path, net::Milliseconds timeout, net::Socket& out);

}  // namespace tolmira::rpc
