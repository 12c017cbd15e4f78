#pragma once
// A server of registered interfaces on one named-pipe endpoint.
//
//   use_protseq_endpoint  creates the endpoint's socket (callers may connect
//                         from then on; they wait until the server listens)
//   register_interface    adds an interface and its dispatch routine
//   listen                serves calls on up to max_calls threads at once and
//                         returns when listening is stopped
//   stop_listening        ends listen promptly: idle threads stop waiting,
//                         calls in progress finish and are answered, and the
//                         socket is closed, so that callers find no server
//                         until listen runs again (which opens it anew)
//
// Each connection carries one call. The server reads the whole request,
// answers a caller that the access policy refuses with RPC_S_ACCESS_DENIED,
// a malformed, over-long or truncated frame with RPC_S_PROTOCOL_ERROR (or
// nothing when the caller is gone), an unknown interface with
// RPC_S_UNKNOWN_IF, an operation beyond the interface's count with
// RPC_S_PROCNUM_OUT_OF_RANGE, and otherwise with what the dispatch routine
// returns. A request that does not arrive within kRequestTimeout is dropped.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/net/socket/socket.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/marshal.h"
#include "platform/rpc/peer_access.h"
#include "platform/rpc/rpc_status.h"

namespace tolmira::rpc {

class PipeListener;

// What a dispatch routine learns about the call besides its arguments.
struct CallContext {
  PeerCredentials caller;
  AccessPolicy policy;
};

// RPC_S_OK with the reply's body, or a status sent back as a fault
// (RPC_X_BAD_STUB_DATA for arguments that do not decode).
struct DispatchResult {
  RPC_STATUS status = RPC_S_OK;
  Bytes reply;
};

using Dispatch =
    std::function<DispatchResult(std::uint16_t operation, std::span<const std::uint8_t> request, const CallContext&)>;

struct InterfaceRegistration {
  InterfaceId id;
  std::uint16_t operation_count = 0;
  Dispatch dispatch;
};

class Server {
 public:
  static constexpr net::Milliseconds kRequestTimeout{30000};

  explicit Server(AccessPolicy policy = AccessPolicy::of_this_process());
  // Stops listening, waits for listen to return and removes the socket.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // One endpoint per server: RPC_S_OK again for the endpoint in use,
  // RPC_S_DUPLICATE_ENDPOINT for another one or for an endpoint that a live
  // server has; RPC_S_PROTSEQ_NOT_SUPPORTED, RPC_S_INVALID_ENDPOINT_FORMAT,
  // RPC_S_INVALID_ARG for max_calls 0, RPC_S_CANT_CREATE_ENDPOINT.
  RPC_STATUS use_protseq_endpoint(std::string_view protocol, unsigned max_calls, std::string_view endpoint);
  // RPC_S_ALREADY_REGISTERED for an interface and version registered before.
  RPC_STATUS register_interface(InterfaceRegistration registration);
  // RPC_S_UNKNOWN_IF when it is not registered. Calls already dispatched finish.
  RPC_STATUS unregister_interface(const InterfaceId& id);

  // Blocks until stop_listening. At most the smaller of max_calls and the
  // endpoint's limit run at once; min_calls must be at least 1.
  // RPC_S_NO_PROTSEQS_REGISTERED without an endpoint, RPC_S_ALREADY_LISTENING,
  // or the status of opening the endpoint's socket again after a stop.
  RPC_STATUS listen(unsigned min_calls, unsigned max_calls);
  // RPC_S_NOT_LISTENING when listen is not running.
  RPC_STATUS stop_listening();
  // Blocks until listen runs, for a thread that started it on another one.
  void wait_listening() const;

 private:
  struct Session;

  void serve(Session& session);
  void answer(net::Socket socket, const net::Interrupter& stop);
  Bytes handle(const FrameHeader& request, std::span<const std::uint8_t> body, const CallContext& context);
  std::shared_ptr<const InterfaceRegistration> find(const InterfaceId& id) const;

  const AccessPolicy policy_;
  mutable std::mutex mutex_;
  mutable std::condition_variable session_changed_;
  std::unique_ptr<PipeListener> listener_;
  std::string endpoint_;
  std::filesystem::path socket_path_;
  unsigned endpoint_max_calls_ = 0;
  std::vector<std::shared_ptr<const InterfaceRegistration>> interfaces_;
  Session* session_ = nullptr;  // while listen runs
};

}  // namespace tolmira::rpc
