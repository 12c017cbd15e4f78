/*
 * Carries out a call over a connection of its own. Binding::create checks the binding parts and
 * keeps the socket path. call then connects, sends one request frame and reads a single answer
 * through receive_answer. The send and both reads share one deadline taken when the call starts,
 * so the timeout caps their total rather than each step.
 */
#include "platform/rpc/binding.h"

#include <chrono>

#include "platform/rpc/endpoint.h"
#include "platform/rpc/pipe_socket.h"

namespace tolmira::rpc {

namespace {

using Clock = std::chrono::steady_clock;

net::Milliseconds left_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<net::Milliseconds>(deadline - Clock::now());
  // A deadline already passed gives a zero wait rather than a negative one.
  return left.count() > 0 ? left : net::Milliseconds(0);
}

// Reads the answer to a call of `operation` on `interface`.
CallResult receive_answer(const net::Socket& socket, const InterfaceId& interface, std::uint16_t operation,
                          Clock::time_point deadline) {
  std::uint8_t head[kFrameHeaderSize];
  const net::IoResult got_head = net::receive_exactly(socket, head, left_until(deadline), nullptr);
  if (!got_head.ok())
    return {got_head.status == net::IoStatus::closed && got_head.bytes > 0 ? RPC_S_PROTOCOL_ERROR : RPC_S_CALL_FAILED,
            {}};
  const DecodedHeader decoded = decode_header(head);
  // Only a reply or a fault for the same interface and operation counts as the answer.
  if (decoded.error != FrameError::none || decoded.header.kind == FrameKind::request ||
      decoded.header.interface != interface || decoded.header.operation != operation) {
    return {RPC_S_PROTOCOL_ERROR, {}};
  }
  // decode_header has already refused lengths above kMaxFrameBody, so this allocation is bounded.
  Bytes body(decoded.header.body_length);
  const net::IoResult got_body = net::receive_exactly(socket, body, left_until(deadline), nullptr);
  if (!got_body.ok()) return {RPC_S_PROTOCOL_ERROR, {}};
  if (decoded.header.kind == FrameKind::fault) {
    const auto status = decode_fault_body(body);
    // A fault must carry a non-OK status in exactly 4 bytes; anything else is a protocol error.
    return {status && *status != RPC_S_OK ? *status : RPC_S_PROTOCOL_ERROR, {}};
  }
  return {RPC_S_OK, std::move(body)};
}

}  // namespace

RPC_STATUS Binding::create(std::string_view protocol, std::string_view network_address, std::string_view endpoint,
                           std::optional<Binding>& out) {
  const RPC_STATUS status = check_binding_parts(protocol, network_address, endpoint);
  if (status != RPC_S_OK) return status;
  // check_binding_parts has already confirmed that pipe_socket_path yields a path for this
  // endpoint.
  out = Binding(*pipe_socket_path(endpoint));
  return RPC_S_OK;
}

CallResult Binding::call(const InterfaceId& interface, std::uint16_t operation,
                         std::span<const std::uint8_t> request) const {
  if (request.size() > kMaxFrameBody) return {RPC_S_INVALID_ARG, {}};
  const auto deadline = Clock::now() + timeout_;
  net::Socket socket;
  const RPC_STATUS connected = connect_to_pipe(socket_path_, timeout_, socket);
  if (connected != RPC_S_OK) return {connected, {}};

  const Bytes frame = encode_frame(FrameKind::request, interface, operation, request);
  const net::IoResult sent = net::send_all(socket, frame, left_until(deadline), nullptr);
  // A server that refuses the call answers with a fault and may close the
  // connection before the whole request is read; its answer still counts.
  CallResult answer = receive_answer(socket, interface, operation, deadline);
  // A failed send is reported only when no valid reply came back; a received fault is returned as
  // it is.
  if (!sent.ok() && answer.status == RPC_S_OK) return {RPC_S_CALL_FAILED, {}};
  return answer;
}

}  // namespace tolmira::rpc
