#pragma once
// The MAC that a terminal reports for itself, asked over SNMP at its
// address: the back-query through which a trap or a discovery reply earns
// its sender a place in the address table.
#include <cstdint>
#include <optional>

#include "mgmt/commands/rpc/MGTRpcInterface.h"

// The MAC of the terminal at `address` (network byte order), asked with the
// SNMP settings of init; none when it does not tell (err then says why).
std::optional<MacAddress> AskUnitMac(std::uint32_t address, InitStruct* init, ErrorStruct* err);
