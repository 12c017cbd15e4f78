/*
 * Client routines for the management service's remote operations, all built on one pattern. Each
 * encodes a request that carries the caller's error record, makes one call through CallService on
 * a binding of its own, and on success copies the reply's error record and outputs back.
 * CallService releases the binding before the reply is decoded. A reply that fails to decode takes
 * the same path as a failed call, so in both cases callers get 0 with err filled. Result outputs
 * are written only when the reply's result is 1, while the discover buffer and trap search states
 * are copied back whenever the call succeeds.
 */
#include "mgmt/commands/MGTRpcClient.h"

#include <algorithm>
#include <string>

#include "mgmt/commands/rpc/MGTRpcLists.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/format.h"

namespace {

constexpr const char* kBindFailure = "RPC bind failure";
constexpr const char* kConnectFailure = "RPC connect failure";

// When the caller passes no record, an empty one is sent, so every request has an error record to
// encode.
ErrorStruct RecordIn(const ErrorStruct* err) { return err != nullptr ? *err : ErrorStruct{}; }

// With a null err the service's returned record is dropped.
void RecordOut(ErrorStruct* err, const ErrorStruct& returned) {
  if (err != nullptr) *err = returned;
}

// Makes one call on a binding of its own and decodes the reply. A failed
// call, or a reply that does not decode, fills err and gives false.
template <typename Reply>
bool CallService(MGTRpcOperation operation, const MGTBytes& request, Reply& reply, ErrorStruct* err) {
  // A failed bind has already set err in BindToService, so false is returned without touching err
  // again.
  MGTBinding binding = BindToService(err);
  if (!binding) return false;
  const tolmira::rpc::CallResult answer = binding->call(kMGTRpcInterface, operation, request);
  // The binding is released before the reply is checked, so no path after the call leaves it open.
  UnbindFromService(binding);
  RPC_STATUS status = answer.status;
  // A reply with status OK that does not decode becomes RPC_X_BAD_STUB_DATA, so it reaches the
  // connect-failure record below like any failed call.
  if (status == RPC_S_OK && !DecodeMessage(answer.reply, reply)) status = RPC_X_BAD_STUB_DATA;
  if (status == RPC_S_OK) return true;
  SetError(err, kErrorTypeSystem, status, kConnectFailure, kConnectFailure);
  return false;
}

// Notes in the debug log that a list was cut to the transfer's limit.
void NoteCutList(const char* name, std::size_t entries) {
  // Lists within kMaxListEntries pass silently; this only writes a log note and shortens nothing
  // itself.
  if (entries <= kMaxListEntries) return;
  const std::string note = tolmira::text::format("MGTInit_RPC: %s list of %d entries cut to %d", name,
                                                 static_cast<int>(entries), static_cast<int>(kMaxListEntries));
  DebugLog(note.c_str());
}

}  // namespace

MGTBinding BindToService(ErrorStruct* err) {
  MGTBinding binding;
  // The binding is created with an empty network address, and only a failure of creation itself is
  // reported, mapped to kMgtRpcBindFailure under the management error type.
  if (tolmira::rpc::Binding::create(kMGTRpcProtocol, "", kMGTRpcEndpoint, binding) != RPC_S_OK) {
    SetError(err, kErrorTypeMgt, kMgtRpcBindFailure, kBindFailure, kBindFailure);
    return std::nullopt;
  }
  return binding;
}

void UnbindFromService(MGTBinding& binding) { binding.reset(); }

int MGTInit_RPC(const InitStruct* init, char* const* subnets, IPRange* const* ranges, ErrorStruct* err) {
  NoteCutList("subnet", CountListEntries(subnets));
  NoteCutList("range", CountListEntries(ranges));
  MGTInitRequest request;
  request.block = EncodeParameterBlock(*init);
  request.subnets = PackSubnetList(SubnetEntries(subnets));
  request.ranges = PackRangeList(RangeEntries(ranges));
  // The caller's current error record travels with the request, and the service may fill it.
  request.err = RecordIn(err);
  ResultReply reply;
  // On a failed call err holds the bind or connect failure rather than a service record, and 0 is
  // returned.
  if (!CallService(kMGTInit_RPC, EncodeMessage(request), reply, err)) return 0;
  RecordOut(err, reply.err);
  return reply.result;
}

int GetInit_RPC(InitCopy& out, ErrorStruct* err) {
  // The request states the parameter block size the caller expects, narrowed to 16 bits.
  const GetInitRequest request{static_cast<std::int16_t>(kParameterBlockSize), RecordIn(err)};
  GetInitReply reply;
  if (!CallService(kGetInit_RPC, EncodeMessage(request), reply, err)) return 0;
  RecordOut(err, reply.err);
  if (reply.result == 1) {
    ParameterBlock bytes{};
    // bytes starts zeroed, so a reply block shorter than the parameter block leaves its tail zero
    // before decoding.
    std::copy(reply.block.begin(), reply.block.end(), bytes.begin());
    InitStruct block{};
    DecodeParameterBlock(bytes, block);
    // A list missing from the reply unpacks from an empty byte string, so out always receives both
    // lists.
    out = InitCopy(block, UnpackSubnetList(reply.subnets.value_or(MGTBytes{})),
                   UnpackRangeList(reply.ranges.value_or(MGTBytes{})));
  }
  return reply.result;
}

int StartDiscover_RPC(int mode, ErrorStruct* err) {
  const StartDiscoverRequest request{static_cast<std::int16_t>(mode), RecordIn(err)};
  ResultReply reply;
  if (!CallService(kStartDiscover_RPC, EncodeMessage(request), reply, err)) return 0;
  RecordOut(err, reply.err);
  return reply.result;
}

int GetDiscoverStatus_RPC(ErrorStruct* err) {
  const ErrorOnlyRequest request{RecordIn(err)};
  ResultReply reply;
  if (!CallService(kGetDiscoverStatus_RPC, EncodeMessage(request), reply, err)) return 0;
  RecordOut(err, reply.err);
  return reply.result;
}

int MACtoIP_RPC(const MacAddress& mac, std::uint32_t* address, std::int32_t* time, ErrorStruct* err) {
  const MACtoIPRequest request{mac, RecordIn(err)};
  MACtoIPReply reply;
  if (!CallService(kMACtoIP_RPC, EncodeMessage(request), reply, err)) return 0;
  RecordOut(err, reply.err);
  if (reply.result == 1) {
    *address = reply.address;
    *time = reply.time;
  }
  return reply.result;
}

int GetNextDiscover_RPC(MacAddress* mac, std::uint32_t* address, std::int32_t* time, DiscoverBuffer* buffer, int first,
                        ErrorStruct* err) {
  // The caller's buffer carries the iteration state to the service, and first tells it whether to
  // start over.
  const GetNextDiscoverRequest request{*buffer, static_cast<std::int16_t>(first), RecordIn(err)};
  GetNextDiscoverReply reply;
  if (!CallService(kGetNextDiscover_RPC, EncodeMessage(request), reply, err)) return 0;
  RecordOut(err, reply.err);
  *buffer = reply.buffer;
  // The buffer has just been replaced by the service's state, whatever the result; mac, address
  // and time change only on result 1.
  if (reply.result == 1) {
    *mac = reply.mac;
    *address = reply.address;
    *time = reply.time;
  }
  return reply.result;
}

int GetTrap_RPC(const MacAddress& mac, TrapEntry* entry, TrapSearch* search, int first, ErrorStruct* err) {
  // The search state goes to the service and comes back on every successful call, so repeated
  // calls step through the unit's traps.
  const GetTrapRequest request{mac, *search, static_cast<std::int16_t>(first), RecordIn(err)};
  GetTrapReply reply;
  if (!CallService(kGetTrap_RPC, EncodeMessage(request), reply, err)) return 0;
  RecordOut(err, reply.err);
  *search = reply.search;
  // entry is written only on result 1, but search was updated either way.
  if (reply.result == 1) *entry = reply.entry;
  return reply.result;
}
