/*
 * Converts the bindings of a v2c notification into a v1-form Trap. The up-time and trap OID
 * bindings must be present with the right types; the trap OID decides whether the result is a
 * standard generic trap or an enterprise-specific one. The optional snmpTrapEnterprise.0 and
 * snmpTrapAddress.0 bindings fill the remaining fields, and the bindings left over are copied in
 * their original order.
 */
#include "platform/snmp/trap.h"

#include <algorithm>

namespace tolmira::snmp {

const Oid kSysUpTime0 = {1, 3, 6, 1, 2, 1, 1, 3, 0};
const Oid kSnmpTrapOid0 = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
const Oid kSnmpTrapEnterprise0 = {1, 3, 6, 1, 6, 3, 1, 1, 4, 3, 0};
const Oid kSnmpTrapAddress0 = {1, 3, 6, 1, 6, 3, 18, 1, 3, 0};
const Oid kSnmpTraps = {1, 3, 6, 1, 6, 3, 1, 1, 5};

namespace {

// The standard trap OIDs are kSnmpTraps.1 to kSnmpTraps.6; their generic numbers are one less.
constexpr std::uint32_t kFirstStandardTrap = 1;  // coldStart
constexpr std::uint32_t kLastStandardTrap = 6;   // egpNeighborLoss

// Returns the first binding with that name, so a duplicate name is ignored; the result is null
// when there is none.
const VarBind* find(const VarBindList& bindings, const Oid& name) {
  const auto it = std::find_if(bindings.begin(), bindings.end(),
                               [&](const VarBind& bind) { return bind.name == name; });
  return it == bindings.end() ? nullptr : &*it;
}

// This decides by name alone, so these bindings are left out even when their value has an
// unexpected type. Counter64 is left out because v1 has no form for it.
bool moved_into_fields(const VarBind& bind) {
  return bind.name == kSysUpTime0 || bind.name == kSnmpTrapOid0 || bind.name == kSnmpTrapEnterprise0 ||
         bind.name == kSnmpTrapAddress0 || type_of(bind.value) == AsnType::Counter64;
}

}  // namespace

std::optional<Trap> trap_from_notification(const VarBindList& bindings, const IpAddress& sender) {
  const VarBind* up_time = find(bindings, kSysUpTime0);
  const VarBind* trap_oid = find(bindings, kSnmpTrapOid0);
  if (up_time == nullptr || trap_oid == nullptr) return std::nullopt;
  const auto* ticks = std::get_if<TimeTicks>(&up_time->value);
  const auto* notification = std::get_if<Oid>(&trap_oid->value);
  // An empty OID is rejected here because back() is taken from it below.
  if (ticks == nullptr || notification == nullptr || notification->empty()) return std::nullopt;

  Trap trap;
  trap.version = 2;
  trap.timeStamp = ticks->value;
  trap.source = sender;
  // The sender's address is used unless snmpTrapAddress.0 is present and holds an IpAddress.
  trap.agentAddress = sender;
  if (const VarBind* address = find(bindings, kSnmpTrapAddress0)) {
    if (const auto* ip = std::get_if<IpAddress>(&address->value)) trap.agentAddress = *ip;
  }

  const std::uint32_t last = notification->back();
  // Example: kSnmpTraps.1 has 10 sub-identifiers (9 + 1), starts with kSnmpTraps and ends in 1, so
  // it is standard. kSnmpTraps.7 ends outside 1 to 6, and kSnmpTraps.1.1 is too long; both take
  // the enterprise branch.
  const bool standard = notification->size() == kSnmpTraps.size() + 1 && oid_starts_with(*notification, kSnmpTraps) &&
                        last >= kFirstStandardTrap && last <= kLastStandardTrap;
  if (standard) {
    trap.genericTrap = static_cast<LONG>(last - 1);
    trap.specificTrap = 0;
    trap.enterprise = kSnmpTraps;
    if (const VarBind* enterprise = find(bindings, kSnmpTrapEnterprise0)) {
      if (const auto* oid = std::get_if<Oid>(&enterprise->value)) trap.enterprise = *oid;
    }
  } else {
    trap.genericTrap = kEnterpriseSpecific;
    trap.specificTrap = static_cast<LONG>(last);
    // Example: enterprise OID E.0.7 gives specific 7 and enterprise E.0, and the trailing 0 is
    // then removed to give E. A one-element trap OID leaves the enterprise empty, which is why
    // emptiness is checked before back().
    trap.enterprise.assign(notification->begin(), notification->end() - 1);
    if (!trap.enterprise.empty() && trap.enterprise.back() == 0) trap.enterprise.pop_back();
  }

  // The remaining bindings keep their order.
  std::copy_if(bindings.begin(), bindings.end(), std::back_inserter(trap.bindings),
               [](const VarBind& bind) { return !moved_into_fields(bind); });
  return trap;
}

}  // namespace tolmira::snmp
