// Fuzz entry for the trap handling: any PDU that net-snmp decodes from the
// input is taken as the trap listener takes it (a version 1 trap as it is, a
// notification or inform converted to the version 1 form), and the service
// reads its extended code, without fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mgmt/service/trap/ProcessTrap.h"
#include "platform/snmp/netsnmp_glue.h"
#include "platform/snmp/trap.h"

namespace {

namespace snmp = tolmira::snmp;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  snmp::netsnmp::ensure_library();
  snmp::netsnmp::PduPtr pdu(snmp_pdu_create(0));
  pdu->version = SNMP_VERSION_2c;
  std::vector<u_char> bytes(data, data + size);
  std::size_t length = bytes.size();
  if (snmp_pdu_parse(pdu.get(), bytes.data(), &length) != 0) return 0;
  const snmp::VarBindList bindings = snmp::netsnmp::to_varbinds(pdu->variables);
  if (pdu->command == SNMP_MSG_TRAP) {
    ExtendedTrapCode(pdu->trap_type, pdu->specific_type, bindings);
  } else if (pdu->command == SNMP_MSG_TRAP2 || pdu->command == SNMP_MSG_INFORM) {
    const auto trap = snmp::trap_from_notification(bindings, snmp::IpAddress{{192, 0, 2, 1}});
    if (!trap) return 0;
    require(trap->bindings.size() <= bindings.size());
    ExtendedTrapCode(trap->genericTrap, trap->specificTrap, trap->bindings);
  }
  return 0;
}
