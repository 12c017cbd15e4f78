#pragma once
// Where a named-pipe endpoint lives: "\pipe\NAME" (the prefix in any case)
// is the Unix socket $TOLMIRA_ROOT/run/pipe/NAME, on the local machine only.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/rpc/rpc_status.h"

namespace tolmira::rpc {

// The one protocol sequence of this layer: named pipes.
inline constexpr std::string_view kNamedPipeProtocol = "ncacn_np";

// The folder of the pipe sockets.
std::filesystem::path pipe_dir();

// The socket of `endpoint`, or nothing when it is not "\pipe\NAME" with a
// NAME that is a plain file name (no slash, backslash or NUL, not "." or
// "..") short enough for a socket address.
std::optional<std::filesystem::path> pipe_socket_path(std::string_view endpoint);

// RPC_S_OK when a binding may use these parts: the named-pipe protocol, a
// network address naming this machine ("", ".", "localhost" or its host name)
// and a well-formed pipe endpoint.
RPC_STATUS check_binding_parts(std::string_view protocol, std::string_view network_address, std::string_view endpoint);

}  // namespace tolmira::rpc
