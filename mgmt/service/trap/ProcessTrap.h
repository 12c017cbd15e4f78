#pragma once
// What the service does with each trap it receives: it asks the sender for
// its MAC, records the sender's address in the address table and stores the
// trap with its extended code in the trap store. The traps of one sender
// that waited together share one query for its MAC.
#include <cstdint>
#include <optional>

#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "platform/base/win_types.h"
#include "platform/snmp/asn_types.h"

// The extended code of a trap: for an enterprise-specific trap (generic 6)
// with the specific number 3, 6 or 7, the INTEGER of its 7th, 2nd or 1st
// binding; 0 for every other trap and when that binding is missing or holds
// another type.
std::int32_t ExtendedTrapCode(LONG generic, LONG specific, const tolmira::snmp::VarBindList& bindings);

// The MAC of one sender, asked at most once for the traps of that sender
// that waited together to be processed: the query is made after all of
// them arrived, as it would be for each of them alone, so its answer holds
// for each.
class SenderMac {
 public:
  explicit SenderMac(std::uint32_t address) : address_(address) {}

  // Asks the sender with the parameters on the first call; the same answer
  // afterwards. None when the sender does not tell.
  const std::optional<MacAddress>& Ask(InitStruct* parameters);

 private:
  std::uint32_t address_;
  bool asked_ = false;
  std::optional<MacAddress> mac_;
};

// Processes one trap from `address` (network byte order), whose sender's
// MAC `sender` asks. It is dropped (and logged) while no parameters are
// stored, when it reports an authentication failure, and when the sender
// does not tell its MAC.
void ProcessTrap(LONG generic, LONG specific, std::uint32_t address, const tolmira::snmp::VarBindList& bindings,
                 SenderMac& sender);
