#pragma once
// The service's manager routines of MGTRpc, one per operation, with the
// operation's arguments, and the table through which the server calls them.
// Each routine gets the caller's error record, fills it on failure and
// returns the operation's result.
#include <cstdint>
#include <functional>
#include <span>

#include "mgmt/commands/rpc/MGTRpcMessages.h"
#include "platform/rpc/server.h"

namespace Hovlet {

// Stores the parameter block and the two packed lists; 1, or 0 with 3001
// when both lists are empty or 14 without memory. A refused block changes
// nothing: the parameters stored before stay in force.
int MGTInit_RPC(const ParameterBlock& block, std::span<const std::uint8_t> subnets,
                std::span<const std::uint8_t> ranges, ErrorStruct* err);
// Fills `block` (the requested length, at most the whole parameter block)
// and packs both lists; 3000 without parameters, 3001 without list
// entries. A caller that the endpoint's access policy does not allow
// receives the passwords empty.
int GetInit_RPC(std::span<std::uint8_t> block, MGTBlob* subnets, MGTBlob* ranges, ErrorStruct* err,
                const tolmira::rpc::CallContext& call);
int StartDiscover_RPC(std::int16_t mode, ErrorStruct* err);
int GetDiscoverStatus_RPC(ErrorStruct* err);
int MACtoIP_RPC(const MacAddress& mac, std::uint32_t* address, std::int32_t* time, ErrorStruct* err);
int GetNextDiscover_RPC(MacAddress* mac, std::uint32_t* address, std::int32_t* time, DiscoverBuffer* buffer,
                        std::int16_t first, ErrorStruct* err);
int GetTrap_RPC(const MacAddress& mac, TrapEntry* entry, TrapSearch* search, std::int16_t first, ErrorStruct* err);
void StopServer_RPC();

}  // namespace Hovlet

// The routines the server calls; an empty entry answers its operation with
// RPC_S_PROCNUM_OUT_OF_RANGE.
struct MGTRpcManagers {
  std::function<decltype(Hovlet::MGTInit_RPC)> MGTInit_RPC;
  std::function<decltype(Hovlet::GetInit_RPC)> GetInit_RPC;
  std::function<decltype(Hovlet::StartDiscover_RPC)> StartDiscover_RPC;
  std::function<decltype(Hovlet::GetDiscoverStatus_RPC)> GetDiscoverStatus_RPC;
  std::function<decltype(Hovlet::MACtoIP_RPC)> MACtoIP_RPC;
  std::function<decltype(Hovlet::GetNextDiscover_RPC)> GetNextDiscover_RPC;
  std::function<decltype(Hovlet::GetTrap_RPC)> GetTrap_RPC;
  std::function<decltype(Hovlet::StopServer_RPC)> StopServer_RPC;
};
