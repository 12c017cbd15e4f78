/*
 * Splits what happens to one trap into a check before its sender is asked for its MAC and the
 * recording after, and derives the trap's extended code from its bindings. BeginProcessTrap logs
 * the trap and decides whether the sender is asked; FinishProcessTrap builds the generic, specific
 * and extended codes and passes them, with the MAC and receipt time, to the address table and the
 * trap store.
 */
#include "mgmt/service/trap/ProcessTrap.h"

#include <cstring>
#include <string>
#include <variant>

#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/trap/TrapStore.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/snmp/trap.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::format;

// The binding (1-based) that carries the extended code of an
// enterprise-specific trap, or 0 for a trap that carries none.
std::size_t ExtendedCodeBinding(LONG specific) {
  // Each listed specific number names a binding position; any other number yields 0, so no binding
  // is read.
  switch (specific) {
    case 3:
      return 7;
    case 6:
      return 2;
    case 7:
      return 1;
    default:
      return 0;
  }
}

void Log(const std::string& text) { DebugLog(text.c_str()); }

}  // namespace

std::int32_t ExtendedTrapCode(LONG generic, LONG specific, const tolmira::snmp::VarBindList& bindings) {
  if (generic != tolmira::snmp::kEnterpriseSpecific) return 0;
  const std::size_t binding = ExtendedCodeBinding(specific);
  // The position is 1-based: a specific 3 trap needs at least 7 bindings, and bindings[6] is read.
  if (binding == 0 || bindings.size() < binding) return 0;
  // Only an int32 value counts; a binding of any other type gives 0.
  const auto* code = std::get_if<std::int32_t>(&bindings[binding - 1].value);
  return code != nullptr ? *code : 0;
}

bool BeginProcessTrap(LONG generic, LONG specific, std::uint32_t address, const InitCopy* parameters) {
  unsigned char octets[4];
  // Copies the bytes as stored; in network byte order the first byte is the first dotted octet.
  std::memcpy(octets, &address, sizeof octets);
  Log(format("ProcessTrap: G:%d S:%d IP:%d.%d.%d.%d\n", static_cast<int>(generic), static_cast<int>(specific),
             octets[0], octets[1], octets[2], octets[3]));
  // Checked ahead of the authentication test, so with no parameters every trap logs the init
  // failure.
  if (parameters == nullptr) {
    Log(format("ProcessTrap: InitStructure Failure on IP: %s", IpToText(address)));
    return false;
  }
  if (generic == tolmira::snmp::kAuthenticationFailure) {
    Log(format("ProcessTrap: Authentication Failure on IP: %s", IpToText(address)));
    return false;
  }
  return true;
}

void FinishProcessTrap(LONG generic, LONG specific, std::uint32_t address, const tolmira::snmp::VarBindList& bindings,
                       const MacAddress& mac, std::int32_t received) {
  // The fourth value is always 0 here.
  const TrapValues values{static_cast<std::int32_t>(generic), static_cast<std::int32_t>(specific),
                          ExtendedTrapCode(generic, specific, bindings), 0};
  Log(
      format("ProcessTrap:\r\nSending trap data to AddMacIpToTable & AddTrapToTable\r\nMAC: %s\r\nIP: %s\r\n"
             "Generic Trap: %d\r\nSpecific Trap: %d\r\nExtended Trap: %d",
             BytesToHex(mac.data(), mac.size()), IpToText(address), values[0], values[1], values[2]));
  AddMacIpToTable(mac, address, received);
  AddTrapToTable(mac, values, received);
}
