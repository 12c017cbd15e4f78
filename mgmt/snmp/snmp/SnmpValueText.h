#pragma once
// The text of a value that a terminal returned, as a GET hands it back.
#include <optional>
#include <string>
#include <string_view>

#include "platform/snmp/asn_types.h"

// The OID names whose octet strings are MAC addresses.
bool IsMacAddressName(std::string_view oidName);

// The value as text: an octet string as text (at most 254 bytes, ending at a
// zero byte) or, for a MAC address, its first six bytes as 12 upper-case
// hexadecimal digits; an integer in decimal; an object identifier as
// ".1.3.6...". None for any other type, for a MAC address of fewer than six
// bytes and for a text longer than a request's value field.
std::optional<std::string> SnmpValueText(const tolmira::snmp::Value& value, bool macAddress);

// The value to set into a variable whose current value is `current`: the
// bytes of the text for an octet string, the text as a decimal number for an
// integer. None for other types and for a text that is not a number in the
// integer's range.
std::optional<tolmira::snmp::Value> SnmpValueToSet(const tolmira::snmp::Value& current, std::string_view text);
