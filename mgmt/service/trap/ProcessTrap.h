#pragma once
// What the service does with each trap it receives: it asks the sender for
// its MAC (SenderQueries.h, between the two halves below, which holds the
// trap until the sender tells), records the sender's address in the address
// table and stores the trap with its extended code in the trap store.
#include <cstdint>

#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "platform/base/win_types.h"
#include "platform/snmp/asn_types.h"

// The extended code of a trap: for an enterprise-specific trap (generic 6)
// with the specific number 3, 6 or 7, the INTEGER of its 7th, 2nd or 1st
// binding; 0 for every other trap and when that binding is missing or holds
// another type.
std::int32_t ExtendedTrapCode(LONG generic, LONG specific, const tolmira::snmp::VarBindList& bindings);

// The steps before the sender is asked for its MAC: logs the trap from
// `address` (network byte order) and tells whether its sender is to be
// asked, with the stored `parameters`. False, and the trap is dropped (and
// logged), while no parameters are stored (null) or when it reports an
// authentication failure.
bool BeginProcessTrap(LONG generic, LONG specific, std::uint32_t address, const InitCopy* parameters);

// The steps after the sender told its MAC: the sender's address goes into
// the address table and the trap into the trap store, both with the time
// the trap was received (seconds since 1970), so that a trap held while its
// sender did not answer counts from when it came.
void FinishProcessTrap(LONG generic, LONG specific, std::uint32_t address, const tolmira::snmp::VarBindList& bindings,
                       const MacAddress& mac, std::int32_t received);
