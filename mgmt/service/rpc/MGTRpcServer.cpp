/*
 * Decodes each MGTRpc request by its operation number, calls that operation's manager from a fixed
 * table, and encodes the reply along with an RPC status. The registration's handler owns the table
 * through a shared pointer, so the table lives as long as the registered handler. Each case
 * decodes and checks its arguments before it checks for a manager, so a malformed request gets
 * RPC_X_BAD_STUB_DATA even when no manager is set. The other functions wrap the server's endpoint,
 * registration, listening and stop steps, and StopMGTRpc runs both stop steps even when the first
 * one fails.
 */
#include "mgmt/service/rpc/MGTRpcServer.h"

#include <memory>
#include <utility>

namespace {

using tolmira::rpc::CallContext;
using tolmira::rpc::DispatchResult;

// A refusal carries an empty payload, so the caller gets only the status and no reply to decode.
DispatchResult BadStubData() { return {RPC_X_BAD_STUB_DATA, {}}; }
DispatchResult NoManager() { return {RPC_S_PROCNUM_OUT_OF_RANGE, {}}; }

template <typename Reply>
DispatchResult Answer(const Reply& reply) {
  // The RPC status reports only the transport. A manager that returns 0 with err filled still
  // travels as RPC_S_OK, and the caller reads the failure from the encoded result and err.
  return {RPC_S_OK, EncodeMessage(reply)};
}

DispatchResult Dispatch(const MGTRpcManagers& m, std::uint16_t operation, std::span<const std::uint8_t> bytes,
                        const CallContext& call) {
  switch (operation) {
    case kMGTInit_RPC: {
      MGTInitRequest request;
      if (!DecodeMessage(bytes, request)) return BadStubData();
      if (!m.MGTInit_RPC) return NoManager();
      // The reply's err starts as the caller's own err from the request, so a manager that
      // succeeds without touching it returns it unchanged. The result starts at 0.
      ResultReply reply{0, request.err};
      reply.result = m.MGTInit_RPC(request.block, request.subnets, request.ranges, &reply.err);
      return Answer(reply);
    }
    case kGetInit_RPC: {
      GetInitRequest request;
      // The length comes from the wire as a signed number and is checked before anything is
      // allocated. For example, -1 or kParameterBlockSize + 1 is refused, and 0 passes with an
      // empty block.
      if (!DecodeMessage(bytes, request) || request.length < 0 ||
          static_cast<std::size_t>(request.length) > kParameterBlockSize) {
        return BadStubData();
      }
      if (!m.GetInit_RPC) return NoManager();
      GetInitReply reply;
      reply.err = request.err;
      // The block is sized to the requested length and zeroed, and the manager writes into it
      // through a span. Bytes that the manager does not fill go back as zeros.
      reply.block.assign(static_cast<std::size_t>(request.length), 0);
      reply.result = m.GetInit_RPC(reply.block, &reply.subnets, &reply.ranges, &reply.err, call);
      return Answer(reply);
    }
    case kStartDiscover_RPC: {
      StartDiscoverRequest request;
      if (!DecodeMessage(bytes, request)) return BadStubData();
      if (!m.StartDiscover_RPC) return NoManager();
      ResultReply reply{0, request.err};
      reply.result = m.StartDiscover_RPC(request.mode, &reply.err);
      return Answer(reply);
    }
    case kGetDiscoverStatus_RPC: {
      ErrorOnlyRequest request;
      if (!DecodeMessage(bytes, request)) return BadStubData();
      if (!m.GetDiscoverStatus_RPC) return NoManager();
      ResultReply reply{0, request.err};
      reply.result = m.GetDiscoverStatus_RPC(&reply.err);
      return Answer(reply);
    }
    case kMACtoIP_RPC: {
      MACtoIPRequest request;
      if (!DecodeMessage(bytes, request)) return BadStubData();
      if (!m.MACtoIP_RPC) return NoManager();
      MACtoIPReply reply;
      reply.err = request.err;
      reply.result = m.MACtoIP_RPC(request.mac, &reply.address, &reply.time, &reply.err);
      return Answer(reply);
    }
    case kGetNextDiscover_RPC: {
      GetNextDiscoverRequest request;
      if (!DecodeMessage(bytes, request)) return BadStubData();
      if (!m.GetNextDiscover_RPC) return NoManager();
      GetNextDiscoverReply reply;
      reply.err = request.err;
      // The buffer is an in-out argument: it starts as the caller's copy so that the manager can
      // continue from the caller's position.
      reply.buffer = request.buffer;
      reply.result =
          m.GetNextDiscover_RPC(&reply.mac, &reply.address, &reply.time, &reply.buffer, request.first, &reply.err);
      return Answer(reply);
    }
    case kGetTrap_RPC: {
      GetTrapRequest request;
      if (!DecodeMessage(bytes, request)) return BadStubData();
      if (!m.GetTrap_RPC) return NoManager();
      GetTrapReply reply;
      reply.err = request.err;
      reply.search = request.search;
      reply.result = m.GetTrap_RPC(request.mac, &reply.entry, &reply.search, request.first, &reply.err);
      return Answer(reply);
    }
    // Every operation number that no case above matches lands here, and only an empty payload is
    // accepted.
    default: {  // kStopServer_RPC: no arguments, no result
      if (!bytes.empty()) return BadStubData();
      if (!m.StopServer_RPC) return NoManager();
      m.StopServer_RPC();
      return {RPC_S_OK, {}};
    }
  }
}

}  // namespace

tolmira::rpc::InterfaceRegistration MGTRpcRegistration(MGTRpcManagers managers) {
  // The moved table becomes const and shared, so each call of the handler reads the same routines
  // without copying them.
  auto table = std::make_shared<const MGTRpcManagers>(std::move(managers));
  return {kMGTRpcInterface, kMGTRpcOperationCount,
          [table](std::uint16_t operation, std::span<const std::uint8_t> bytes, const CallContext& call) {
            return Dispatch(*table, operation, bytes, call);
          }};
}

RPC_STATUS UseMGTRpcEndpoint(tolmira::rpc::Server& server) {
  return server.use_protseq_endpoint(kMGTRpcProtocol, kMGTRpcMaxCalls, kMGTRpcEndpoint);
}

RPC_STATUS RegisterMGTRpc(tolmira::rpc::Server& server, MGTRpcManagers managers) {
  return server.register_interface(MGTRpcRegistration(std::move(managers)));
}

// Listens with at least 1 and at most kMGTRpcMaxCalls calls at a time.
RPC_STATUS ListenMGTRpc(tolmira::rpc::Server& server) { return server.listen(1, kMGTRpcMaxCalls); }

RPC_STATUS StopMGTRpc(tolmira::rpc::Server& server) {
  const RPC_STATUS stopped = server.stop_listening();
  const RPC_STATUS unregistered = server.unregister_interface(kMGTRpcInterface);
  // Both steps always run, and the first failure wins. If stopping fails with X and unregistering
  // succeeds, the result is X.
  return stopped != RPC_S_OK ? stopped : unregistered;
}
