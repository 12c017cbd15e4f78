#pragma once
// What the service does with each trap it receives: it asks the sender for
// its MAC, records the sender's address in the address table and stores the
// trap with its extended code in the trap store.
#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/snmp/asn_types.h"

// The extended code of a trap: for an enterprise-specific trap (generic 6)
// with the specific number 3, 6 or 7, the INTEGER of its 7th, 2nd or 1st
// binding; 0 for every other trap and when that binding is missing or holds
// another type.
std::int32_t ExtendedTrapCode(LONG generic, LONG specific, const tolmira::snmp::VarBindList& bindings);

// Processes one trap from `address` (network byte order). It is dropped
// (and logged) while no parameters are stored, when it reports an
// authentication failure, and when the sender does not tell its MAC.
void ProcessTrap(LONG generic, LONG specific, std::uint32_t address, const tolmira::snmp::VarBindList& bindings);
