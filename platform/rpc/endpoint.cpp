/*
 * Maps binding parts onto local Unix sockets. An endpoint's pipe name becomes a file under
 * pipe_dir, and the network address must name this machine. check_binding_parts runs both checks.
 */
#include "platform/rpc/endpoint.h"

#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/fs/paths/roots.h"

namespace tolmira::rpc {

namespace {

constexpr std::string_view kPipePrefix = "\\pipe\\";

bool iequals_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool names_this_machine(std::string_view address) {
  if (address.empty() || address == "." || iequals_ascii(address, "localhost")) return true;
  char host[256] = {};
  // Passing one byte less than the buffer keeps its last byte zero, so host stays null-terminated
  // even if the name is cut short.
  if (::gethostname(host, sizeof host - 1) != 0) return false;
  return iequals_ascii(address, host);
}

}  // namespace

std::filesystem::path pipe_dir() { return fs::run_dir() / "pipe"; }

std::optional<std::filesystem::path> pipe_socket_path(std::string_view endpoint) {
  if (endpoint.size() <= kPipePrefix.size() || !iequals_ascii(endpoint.substr(0, kPipePrefix.size()), kPipePrefix)) {
    return std::nullopt;
  }
  const std::string_view name = endpoint.substr(kPipePrefix.size());
  // The view of length 3 includes NUL among the characters searched for.
  if (name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  std::filesystem::path path = pipe_dir() / std::string(name);
  // sun_path must also hold the terminating null, so a path exactly its size is refused.
  if (path.native().size() >= sizeof(sockaddr_un::sun_path)) return std::nullopt;
  return path;
}

RPC_STATUS check_binding_parts(std::string_view protocol, std::string_view network_address, std::string_view endpoint) {
  if (protocol != kNamedPipeProtocol) return RPC_S_PROTSEQ_NOT_SUPPORTED;
  if (!names_this_machine(network_address)) return RPC_S_INVALID_NET_ADDR;
  if (!pipe_socket_path(endpoint)) return RPC_S_INVALID_ENDPOINT_FORMAT;
  return RPC_S_OK;
}

}  // namespace tolmira::rpc
