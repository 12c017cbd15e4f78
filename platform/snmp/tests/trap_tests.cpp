/*
 * Unit tests of trap_from_notification without any network. Each test builds a v2 notification's
 * bindings with a fixed up-time of 4321 and checks the resulting v1 fields: the generic and
 * specific numbers and the enterprise, the agent address, which bindings remain, and the rejection
 * of notifications lacking a well-typed up-time or trap OID.
 */
#include <gtest/gtest.h>

#include "platform/snmp/trap.h"

namespace tolmira::snmp {
namespace {

const IpAddress kSender{{127, 0, 0, 9}};
const Oid kPrivate = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1};

// Returns base with the given sub-identifiers appended, for example under(kSnmpTraps, {1}) is
// kSnmpTraps followed by 1.
Oid under(const Oid& base, std::initializer_list<std::uint32_t> ids) {
  Oid oid = base;
  oid.insert(oid.end(), ids);
  return oid;
}

// A notification starts with sysUpTime.0 and snmpTrapOID.0; any extra bindings follow them.
VarBindList notification(const Oid& trap_oid, VarBindList extra = {}) {
  VarBindList bindings = {{kSysUpTime0, TimeTicks{4321}}, {kSnmpTrapOid0, trap_oid}};
  bindings.insert(bindings.end(), extra.begin(), extra.end());
  return bindings;
}

TEST(NotificationToTrap, StandardAndEnterpriseTrapsTakeTheV1Numbers) {
  struct Case {
    const char* what;
    Oid trapOid;
    VarBindList extra;
    LONG generic;
    LONG specific;
    Oid enterprise;
  };
  // Standard traps kSnmpTraps.1 to .6 map to generic number (last - 1) with specific 0. Any other
  // OID becomes generic 6, with its last sub-identifier as the specific number and the rest,
  // without a trailing 0, as the enterprise.
  const Case cases[] = {
      {"coldStart", under(kSnmpTraps, {1}), {}, 0, 0, kSnmpTraps},
      {"warmStart", under(kSnmpTraps, {2}), {}, 1, 0, kSnmpTraps},
      {"authenticationFailure", under(kSnmpTraps, {5}), {}, 4, 0, kSnmpTraps},
      {"egpNeighborLoss", under(kSnmpTraps, {6}), {}, 5, 0, kSnmpTraps},
      {"standard trap with its enterprise",
       under(kSnmpTraps, {1}),
       {{kSnmpTrapEnterprise0, kPrivate}},
       0,
       0,
       kPrivate},
      {"enterprise trap from a v1 origin (.0. removed)", under(kPrivate, {0, 7}), {}, 6, 7, kPrivate},
      {"enterprise trap without the zero", under(kPrivate, {5}), {}, 6, 5, kPrivate},
      {"beyond the standard numbers", under(kSnmpTraps, {7}), {}, 6, 7, kSnmpTraps},
  };
  // Every case's bindings are consumed by the fields, which is why the trap's bindings must be
  // empty.
  for (const Case& c : cases) {
    const auto trap = trap_from_notification(notification(c.trapOid, c.extra), kSender);
    ASSERT_TRUE(trap) << c.what;
    EXPECT_EQ(trap->genericTrap, c.generic) << c.what;
    EXPECT_EQ(trap->specificTrap, c.specific) << c.what;
    EXPECT_EQ(trap->enterprise, c.enterprise) << c.what;
    EXPECT_EQ(trap->timeStamp, 4321u) << c.what;
    EXPECT_EQ(trap->version, 2) << c.what;
    EXPECT_TRUE(trap->bindings.empty()) << c.what;
  }
}

TEST(NotificationToTrap, AgentAddressAndRemainingBindings) {
  const VarBind data1{under(kPrivate, {4, 2, 0}), OctetString("DLF0.0.0.2")};
  const VarBind data2{under(kPrivate, {4, 12, 0}), std::int32_t{12}};
  // A Counter64 value, carried as an OtherValue of 8 bytes.
  const VarBind big{under(kPrivate, {9, 0}), OtherValue{AsnType::Counter64, std::string(8, '\1')}};

  auto trap = trap_from_notification(notification(under(kPrivate, {0, 6}), {data1, big, data2}), kSender);
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->agentAddress, kSender);  // no snmpTrapAddress.0: whoever sent it
  EXPECT_EQ(trap->source, kSender);
  EXPECT_EQ(trap->bindings, (VarBindList{data1, data2}));  // Counter64 has no v1 form

  const IpAddress origin{{10, 1, 2, 3}};
  trap = trap_from_notification(notification(under(kPrivate, {0, 6}), {{kSnmpTrapAddress0, origin}, data2}),
                                kSender);
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->agentAddress, origin);
  // The snmpTrapAddress.0 binding went into agentAddress, so only data2 remains.
  EXPECT_EQ(trap->bindings, (VarBindList{data2}));
}

TEST(NotificationToTrap, WithoutUpTimeOrTrapOidThereIsNoTrap) {
  // In order: no bindings, no trap OID, no up-time, an up-time that is not TimeTicks, a trap OID
  // that is not an OID, and an empty trap OID.
  const VarBindList cases[] = {
      {},
      {{kSysUpTime0, TimeTicks{1}}},
      {{kSnmpTrapOid0, under(kSnmpTraps, {1})}},
      {{kSysUpTime0, std::int32_t{1}}, {kSnmpTrapOid0, under(kSnmpTraps, {1})}},
      {{kSysUpTime0, TimeTicks{1}}, {kSnmpTrapOid0, OctetString("coldStart")}},
      {{kSysUpTime0, TimeTicks{1}}, {kSnmpTrapOid0, Oid{}}},
  };
  for (const VarBindList& bindings : cases) EXPECT_FALSE(trap_from_notification(bindings, kSender));
}

}  // namespace
}  // namespace tolmira::snmp
