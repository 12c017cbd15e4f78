#pragma once
// The caller's end of MGTRpc: one routine per operation of the service.
// Every routine makes its own binding to \pipe\Hovlet on this machine,
// makes the call and releases the binding, so calls of different threads
// never share one. Each returns the operation's result, or 0 when:
//   - the binding cannot be made: type 1, code 1100, "RPC bind failure";
//   - the call fails (the service is not running, refuses the caller, or
//     answers with something that does not decode): type 0, the RPC status
//     as code, "RPC connect failure".
// The error record travels to the service and back: the service fills it
// on failure, and the caller's record holds what came back.
#include <cstdint>
#include <optional>

#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "mgmt/commands/rpc/MGTRpcMessages.h"
#include "platform/rpc/binding.h"

using MGTBinding = std::optional<tolmira::rpc::Binding>;

// A binding, or none with err set (1100). Making it connects nothing, so it
// succeeds while the service is down.
MGTBinding BindToService(ErrorStruct* err);
void UnbindFromService(MGTBinding& binding);

// Sends the first 27 fields of init and the two lists (at most 127 entries
// each; a longer list is cut and the cut noted in the debug log).
int MGTInit_RPC(const InitStruct* init, char* const* subnets, IPRange* const* ranges, ErrorStruct* err);
// Fills `out` with the service's parameters and its lists.
int GetInit_RPC(InitCopy& out, ErrorStruct* err);
int StartDiscover_RPC(int mode, ErrorStruct* err);
int GetDiscoverStatus_RPC(ErrorStruct* err);
// On result 1, the unit's address (network byte order) and the time.
int MACtoIP_RPC(const MacAddress& mac, std::uint32_t* address, std::int32_t* time, ErrorStruct* err);
// On result 1, the next new unit's MAC, address and time.
int GetNextDiscover_RPC(MacAddress* mac, std::uint32_t* address, std::int32_t* time, DiscoverBuffer* buffer, int first,
                        ErrorStruct* err);
// Steps the caller's search to the next older trap of mac (a new search
// when first is not 0); 1 with the entry, 0 when none is left.
int GetTrap_RPC(const MacAddress& mac, TrapEntry* entry, TrapSearch* search, int first, ErrorStruct* err);
