// The session of one exchange with a terminal.
#include "mgmt/snmp/snmp/SnmpSession.h"

#include <new>
#include <string>

#include "mgmt/snmp/terminal/MacIpText.h"
#include "platform/text/bounded_copy.h"

tolmira::snmp::OpenResult OpenTerminalSession(const SNMPRequest& req, const InitStruct* init, bool setCommunity) {
  // A null init uses this empty block, so the community is empty and the time-out and retry count
  // are those of a cleared block.
  static const InitStruct kNoSettings{};
  const InitStruct& settings = init != nullptr ? *init : kNoSettings;
  // Without a unit, the agent text is empty.
  const std::string agent = req.unit != nullptr ? IpToText(req.unit->ip) : std::string();
  const std::string_view community =
      setCommunity ? tolmira::text::field_view(settings.SNMPSETCMNT) : tolmira::text::field_view(settings.SNMPGETCMNT);
  return tolmira::snmp::SnmpMgrOpen(agent, community, settings.SNMPQRYTIMEOUT, settings.SNMPQRYRTRY);
}

std::optional<tolmira::snmp::VarBindList> NullBindings(const tolmira::snmp::Oid& oid) {
  try {
    // An allocation failure becomes an empty optional, which the callers report as a binding
    // failure (4102 or 4202).
    return tolmira::snmp::VarBindList{{oid, tolmira::snmp::Null{}}};
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
