#pragma once
// A caller's binding to a server endpoint. Making a binding only checks its
// parts; nothing is connected until a call is made, and every call opens a
// connection of its own and closes it again, so a binding may be made (and
// released) while the server is not running, and calls on one binding from
// several threads never share a connection.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "platform/net/socket/socket.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/marshal.h"
#include "platform/rpc/rpc_status.h"

namespace tolmira::rpc {

// The outcome of one call: RPC_S_OK with the reply's body, or the status
// that ended it (the server's fault, or a transport failure such as
// RPC_S_SERVER_UNAVAILABLE when no server listens).
struct CallResult {
  RPC_STATUS status = RPC_S_OK;
  Bytes reply;
};

class Binding {
 public:
  // The longest wait of a call, for the connection, the request and the reply.
  static constexpr net::Milliseconds kDefaultCallTimeout{60000};

  // RPC_S_OK with `out` set, or the status of check_binding_parts.
  static RPC_STATUS create(std::string_view protocol, std::string_view network_address, std::string_view endpoint,
                           std::optional<Binding>& out);

  void set_call_timeout(net::Milliseconds timeout) { timeout_ = timeout; }

  // Sends the request body for `operation` of `interface` and waits for the
  // answer.
  CallResult call(const InterfaceId& interface, std::uint16_t operation, std::span<const std::uint8_t> request) const;

 private:
  explicit Binding(std::filesystem::path socket_path) : socket_path_(std::move(socket_path)) {}

  std::filesystem::path socket_path_;
  net::Milliseconds timeout_ = kDefaultCallTimeout;
};

}  // namespace tolmira::rpc
