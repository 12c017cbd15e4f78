/*
 * Tests OID text parsing, OID printing and ordering, and the wire type that each Value alternative
 * reports.
 */
#include <gtest/gtest.h>

#include "platform/snmp/asn_types.h"

namespace tolmira::snmp {
namespace {

TEST(StrToOid, ReadsDottedNumbersAbsoluteOrBelowMib2) {
  struct Case {
    const char* text;
    std::optional<Oid> want;
  };
  // A text with a leading dot is absolute; one without is appended to mib-2, so "1.5.0" becomes
  // 1.3.6.1.2.1.1.5.0. Sub-identifiers range from 0 to 4294967295. Empty parts, signs, names and
  // spaces get the text refused.
  const Case cases[] = {
      {".1.3.6.1.2.1.2.1.0", Oid{1, 3, 6, 1, 2, 1, 2, 1, 0}},
      {".1.3.6.1.4.1.32473.1.1.1.1.1.0", Oid{1, 3, 6, 1, 4, 1, 32473, 1, 1, 1, 1, 1, 0}},
      {"1.5.0", Oid{1, 3, 6, 1, 2, 1, 1, 5, 0}},  // relative to mib-2
      {".0", Oid{0}},
      {".4294967295", Oid{4294967295u}},
      {".4294967296", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {".1..3", std::nullopt},
      {".1.3.", std::nullopt},
      {".1.-3", std::nullopt},
      {".1.3.6.1.2.1.system", std::nullopt},
      {"sysName.0", std::nullopt},
      {".1.3 .6", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SnmpMgrStrToOid(c.text), c.want) << c.text;
}

TEST(StrToOid, RefusesMoreSubIdentifiersThanSnmpCarries) {
  std::string text;
  // Exactly kMaxOidLength parts are accepted, and one more is refused.
  for (std::size_t i = 0; i < kMaxOidLength; ++i) text += ".1";
  EXPECT_EQ(SnmpMgrStrToOid(text)->size(), kMaxOidLength);
  EXPECT_FALSE(SnmpMgrStrToOid(text + ".1"));
}

TEST(OidUtilities, TextAndOrdering) {
  EXPECT_EQ(SnmpUtilOidToA(Oid{1, 3, 6, 1, 2, 1, 1, 5, 0}), "1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(SnmpUtilOidToA(Oid{}), "");

  struct Case {
    Oid a;
    Oid b;
    int want;
  };
  // OIDs are compared element by element, numerically. When one is a prefix of the other, the
  // shorter sorts first, yet {2} sorts after {1, 9, 9} because 2 is greater than 1.
  const Case cases[] = {
      {{1, 3, 6}, {1, 3, 6}, 0},  {{1, 3, 6}, {1, 3, 7}, -1}, {{1, 3, 7}, {1, 3, 6}, 1},
      {{1, 3}, {1, 3, 6}, -1},     {{1, 3, 6}, {1, 3}, 1},     {{2}, {1, 9, 9}, 1},
      {{1, 3, 4294967295u}, {1, 3, 1}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SnmpUtilOidCmp(c.a, c.b), c.want) << SnmpUtilOidToA(c.a) << " vs " << SnmpUtilOidToA(c.b);
  }
  // The N variant looks only at the first 3 sub-identifiers, so {1,3,6,1} and {1,3,6,2} are equal,
  // while {1,3} runs out early and sorts first.
  EXPECT_EQ(SnmpUtilOidNCmp({1, 3, 6, 1}, {1, 3, 6, 2}, 3), 0);
  EXPECT_EQ(SnmpUtilOidNCmp({1, 3}, {1, 3, 6}, 3), -1);
  EXPECT_TRUE(oid_starts_with({1, 3, 6, 1}, {1, 3}));
  EXPECT_FALSE(oid_starts_with({1, 3}, {1, 3, 6}));
}

TEST(Values, ReportTheirWireType) {
  EXPECT_EQ(type_of(Value(std::int32_t{-5})), AsnType::Integer);
  EXPECT_EQ(type_of(Value(OctetString("x"))), AsnType::OctetString);
  EXPECT_EQ(type_of(Value(Null{})), AsnType::Null);
  EXPECT_EQ(type_of(Value(Oid{1, 3})), AsnType::ObjectIdentifier);
  EXPECT_EQ(type_of(Value(IpAddress{{10, 0, 0, 1}})), AsnType::IpAddress);
  EXPECT_EQ(type_of(Value(Counter32{1})), AsnType::Counter32);
  EXPECT_EQ(type_of(Value(Gauge32{1})), AsnType::Gauge32);
  EXPECT_EQ(type_of(Value(TimeTicks{1})), AsnType::TimeTicks);
  EXPECT_EQ(type_of(Value(OtherValue{AsnType::Counter64, "\x01"})), AsnType::Counter64);
}

}  // namespace
}  // namespace tolmira::snmp
