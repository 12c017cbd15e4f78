/*
 * Implements the helpers declared with the SNMP value types. `type_of` maps each alternative of
 * `Value` to its wire tag. `SnmpMgrStrToOid` parses dotted numbers, relative to mib-2 unless the
 * text starts with a dot, and `SnmpUtilOidToA` prints them back. The compare functions order OIDs
 * lexicographically, with a shorter prefix first.
 */
#include "platform/snmp/asn_types.h"

#include <algorithm>
#include <charconv>

namespace tolmira::snmp {

namespace {

// Prepended to text without a leading dot.
const Oid kMib2 = {1, 3, 6, 1, 2, 1};

}  // namespace

AsnType type_of(const Value& value) {
  return std::visit(Overloaded{
                        [](const Null&) { return AsnType::Null; },
                        [](const std::int32_t&) { return AsnType::Integer; },
                        [](const OctetString&) { return AsnType::OctetString; },
                        [](const Oid&) { return AsnType::ObjectIdentifier; },
                        [](const IpAddress&) { return AsnType::IpAddress; },
                        [](const Counter32&) { return AsnType::Counter32; },
                        [](const Gauge32&) { return AsnType::Gauge32; },
                        [](const TimeTicks&) { return AsnType::TimeTicks; },
                        [](const OtherValue& other) { return other.type; },
                    },
                    value);
}

std::optional<Oid> SnmpMgrStrToOid(std::string_view text) {
  Oid oid;
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
  } else {
    oid = kMib2;
  }
  // Also rejects "" and ".", which have no sub-identifier after the prefix is handled.
  if (text.empty()) return std::nullopt;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    std::uint32_t sub = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), sub);
    // An empty part rejects "1..2" and "1."; a value above 2^32-1 is out of range; trailing
    // characters reject text such as "1a".
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    // The limit counts the mib-2 prefix too, so relative text may add at most 122 sub-identifiers.
    if (oid.size() == kMaxOidLength) return std::nullopt;
    oid.push_back(sub);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return oid;
}

std::string SnmpUtilOidToA(const Oid& oid) {
  std::string text;
  for (std::size_t i = 0; i < oid.size(); ++i) {
    if (i != 0) text += '.';
    text += std::to_string(oid[i]);
  }
  return text;
}

int SnmpUtilOidNCmp(const Oid& a, const Oid& b, std::size_t n) {
  const std::size_t la = std::min(a.size(), n);
  const std::size_t lb = std::min(b.size(), n);
  for (std::size_t i = 0; i < la && i < lb; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (la == lb) return 0;
  return la < lb ? -1 : 1;
}

int SnmpUtilOidCmp(const Oid& a, const Oid& b) {
  // n is the longer length, so no sub-identifier of either OID is cut off.
  return SnmpUtilOidNCmp(a, b, std::max(a.size(), b.size()));
}

bool oid_starts_with(const Oid& oid, const Oid& prefix) {
  // An empty prefix matches every OID.
  return oid.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

}  // namespace tolmira::snmp
