// Values of SNMP variables to text and back.
#include "mgmt/snmp/snmp/SnmpValueText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/snmp/SnmpAccess.h"

namespace {

using namespace tolmira::snmp;

constexpr std::size_t kOctetTextMax = 254;
constexpr std::size_t kMacBytes = 6;
// One byte of SNMPRequest::value is kept free for the terminator.
constexpr std::size_t kValueTextMax = sizeof(SNMPRequest::value) - 1;

// A MAC needs at least six bytes, and any beyond the sixth are dropped. Other strings are cut to
// 254 bytes and then at the first zero byte, or kept whole when they have none.
std::optional<std::string> OctetText(const OctetString& octets, bool macAddress) {
  if (macAddress) {
    if (octets.size() < kMacBytes) return std::nullopt;
    return BytesToHex(reinterpret_cast<const unsigned char*>(octets.data()), kMacBytes);
  }
  const std::string_view bytes(octets.data(), std::min(octets.size(), kOctetTextMax));
  return std::string(bytes.substr(0, bytes.find('\0')));
}

std::optional<std::string> OidValueText(const Oid& oid) {
  std::string text;
  // Each arc gets a leading dot: {1, 3, 6, 1} becomes ".1.3.6.1", and an empty OID becomes an
  // empty text.
  for (const std::uint32_t id : oid) text += "." + std::to_string(id);
  if (text.size() > kValueTextMax) return std::nullopt;
  return text;
}

// Only spaces are trimmed. A leading "+" is dropped because from_chars rejects it, but not when it
// comes before "-", so "+-5" still fails. " +42 " gives 42, while "+" alone and anything beyond
// the int32 range fail.
std::optional<std::int32_t> DecimalNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  std::int32_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace

// The name must equal either the symbolic name or the dotted OID exactly; a name with an instance
// suffix does not match.
bool IsMacAddressName(std::string_view oidName) {
  return oidName == "OidMacAdr" || oidName == ".1.3.6.1.2.1.2.2.1.6";
}

// Only octet strings, 32-bit integers and OIDs have a text; any other alternative of the variant
// yields none.
std::optional<std::string> SnmpValueText(const Value& value, bool macAddress) {
  if (const auto* octets = std::get_if<OctetString>(&value)) return OctetText(*octets, macAddress);
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  if (const auto* oid = std::get_if<Oid>(&value)) return OidValueText(*oid);
  return std::nullopt;
}

std::optional<Value> SnmpValueToSet(const Value& current, std::string_view text) {
  // The type of the current value decides the type that is set. An octet string takes the text
  // byte for byte, an integer takes only a text that DecimalNumber accepts, and any other type
  // takes nothing.
  if (std::holds_alternative<OctetString>(current)) return Value(OctetString(text));
  if (std::holds_alternative<std::int32_t>(current)) {
    if (const auto number = DecimalNumber(text)) return Value(*number);
  }
  return std::nullopt;
}
