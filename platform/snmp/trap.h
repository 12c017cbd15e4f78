#pragma once
// A received trap in the form of SNMP version 1, which is how the management
// API delivers every notification, and the conversion of a version 2
// notification into that form (RFC 3584, section 3.2).
#include <cstdint>
#include <optional>

#include "platform/base/win_types.h"
#include "platform/snmp/asn_types.h"

namespace tolmira::snmp {

// Generic trap numbers of SNMP v1.
enum GenericTrap : LONG {
  kColdStart = 0,
  kWarmStart = 1,
  kLinkDown = 2,
  kLinkUp = 3,
  kAuthenticationFailure = 4,
  kEgpNeighborLoss = 5,
  kEnterpriseSpecific = 6,
};

struct Trap {
  Oid enterprise;
  IpAddress agentAddress;  // network byte order
  LONG genericTrap = 0;
  LONG specificTrap = 0;
  std::uint32_t timeStamp = 0;  // the sender's up-time, hundredths of a second
  VarBindList bindings;
  OctetString community;  // the community the trap came with
  IpAddress source;       // the address the datagram came from
  int version = 1;        // 1 for a v1 trap, 2 for a converted v2c notification
};

// The well-known names of a version 2 notification.
extern const Oid kSysUpTime0;           // 1.3.6.1.2.1.1.3.0
extern const Oid kSnmpTrapOid0;         // 1.3.6.1.6.3.1.1.4.1.0
extern const Oid kSnmpTrapEnterprise0;  // 1.3.6.1.6.3.1.1.4.3.0
extern const Oid kSnmpTrapAddress0;     // 1.3.6.1.6.3.18.1.3.0
extern const Oid kSnmpTraps;            // 1.3.6.1.6.3.1.1.5

// A v2c notification's bindings in the v1 form. The up-time and trap OID
// become the time stamp, generic and specific numbers and enterprise;
// snmpTrapEnterprise.0 gives the enterprise of a standard trap when present;
// snmpTrapAddress.0 gives the agent address, else the sender's address
// (rather than RFC 3584's 0.0.0.0, since the receiver knows who sent it).
// Bindings whose content moved into those fields are removed, and so are
// Counter64 bindings, which version 1 cannot carry. No value when the
// notification lacks sysUpTime.0 or snmpTrapOID.0 of the right types.
std::optional<Trap> trap_from_notification(const VarBindList& bindings, const IpAddress& sender);

}  // namespace tolmira::snmp
