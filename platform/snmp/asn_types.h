#pragma once
// The values that travel in SNMP variable bindings, as the management API
// hands them to its callers: object identifiers, the SMI value types and the
// binding list. No MIB is ever loaded: OIDs are numeric.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolmira::snmp {

// An object identifier: its sub-identifiers in order.
using Oid = std::vector<std::uint32_t>;

// The most sub-identifiers an OID may have (as in SNMP's encoding limits).
inline constexpr std::size_t kMaxOidLength = 128;

// ASN.1 / SMI type tags as they appear on the wire. Any other tag may be held
// too (the underlying type is fixed).
enum class AsnType : std::uint8_t {
  Integer = 0x02,
  OctetString = 0x04,
  Null = 0x05,
  ObjectIdentifier = 0x06,
  IpAddress = 0x40,
  Counter32 = 0x41,
  Gauge32 = 0x42,
  TimeTicks = 0x43,
  Opaque = 0x44,
  Counter64 = 0x46,
};

struct Null {
  bool operator==(const Null&) const = default;
};
struct IpAddress {
  std::array<std::uint8_t, 4> octets{};
  bool operator==(const IpAddress&) const = default;
};
struct Counter32 {
  std::uint32_t value = 0;
  bool operator==(const Counter32&) const = default;
};
struct Gauge32 {
  std::uint32_t value = 0;
  bool operator==(const Gauge32&) const = default;
};
struct TimeTicks {
  std::uint32_t value = 0;
  bool operator==(const TimeTicks&) const = default;
};
// A value of a type the system does not interpret (Opaque, Counter64,
// BIT STRING, ...): its tag and its encoded contents.
struct OtherValue {
  AsnType type{};
  std::string bytes;
  bool operator==(const OtherValue&) const = default;
};

// OCTET STRING values are byte strings; they need not be text.
using OctetString = std::string;

using Value = std::variant<Null, std::int32_t, OctetString, Oid, IpAddress, Counter32, Gauge32,
                           TimeTicks, OtherValue>;

// The wire type of a value.
AsnType type_of(const Value& value);

// Visits a value with one lambda per alternative:
// std::visit(Overloaded{[](const Null&) {...}, ...}, value).
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

struct VarBind {
  Oid name;
  Value value;
  bool operator==(const VarBind&) const = default;
};
using VarBindList = std::vector<VarBind>;

// Dotted text to OID, as the management API reads it: a leading "." makes the
// OID absolute; without it the text is relative to mib-2 (1.3.6.1.2.1).
// Only numbers are accepted (no MIB names). Empty or malformed text, a
// sub-identifier above 2^32-1 or more than kMaxOidLength sub-identifiers give
// no value.
std::optional<Oid> SnmpMgrStrToOid(std::string_view text);

// The OID as dotted numbers without a leading dot ("1.3.6.1.2.1.1.5.0").
std::string SnmpUtilOidToA(const Oid& oid);

// Lexicographic comparison of two OIDs: negative, 0 or positive.
int SnmpUtilOidCmp(const Oid& a, const Oid& b);

// The same over at most the first n sub-identifiers of each.
int SnmpUtilOidNCmp(const Oid& a, const Oid& b, std::size_t n);

// True when `oid` begins with every sub-identifier of `prefix`.
bool oid_starts_with(const Oid& oid, const Oid& prefix);

}  // namespace tolmira::snmp
