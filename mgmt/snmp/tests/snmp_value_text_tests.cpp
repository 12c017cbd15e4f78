// Values of terminal variables as text, and text as the value to set.
#include <gtest/gtest.h>

#include "mgmt/snmp/snmp/SnmpValueText.h"

namespace {

namespace snmp = tolmira::snmp;

// Octet text stops at the first zero byte and keeps at most 254 octets. With the mac flag, the
// first six bytes become twelve upper-case hex digits, so seven bytes give 00A0C90BFE01, while
// five bytes or none give nullopt. An OID prints with a leading dot. An OID of 128 maximal
// sub-identifiers does not fit the value field. Counter, gauge, time ticks, address and null have
// no text.
TEST(SnmpValueText, TheTextOfEachType) {
  struct Case {
    const char* what;
    snmp::Value value;
    bool mac;
    std::optional<std::string> text;
  };
  // The explicit length of 7 keeps the leading zero byte, which a plain C string would end at.
  const std::string mac_bytes("\x00\xA0\xC9\x0b\xfe\x01\x77", 7);
  const Case cases[] = {
      {"octets", snmp::OctetString("0430.001"), false, "0430.001"},
      {"octets up to a zero byte", snmp::OctetString("ab\0cd", 5), false, "ab"},
      {"at most 254 octets", snmp::OctetString(300, 'x'), false, std::string(254, 'x')},
      {"empty octets", snmp::OctetString(), false, ""},
      {"a MAC address", snmp::OctetString(mac_bytes), true, "00A0C90BFE01"},
      {"a MAC address of five bytes", snmp::OctetString(mac_bytes.substr(0, 5)), true, std::nullopt},
      {"an empty MAC address", snmp::OctetString(), true, std::nullopt},
      {"integer", std::int32_t{-42}, false, "-42"},
      {"object identifier", snmp::Oid{1, 3, 6, 1, 4, 1, 32473, 1, 2, 6}, false, ".1.3.6.1.4.1.32473.1.2.6"},
      {"large sub-identifier", snmp::Oid{1, 3, 4294967295u}, false, ".1.3.4294967295"},
      {"identifier longer than the value field", snmp::Oid(128, 4294967295u), false, std::nullopt},
      {"counter", snmp::Counter32{5}, false, std::nullopt},
      {"gauge", snmp::Gauge32{5}, false, std::nullopt},
      {"time ticks", snmp::TimeTicks{5}, false, std::nullopt},
      {"address", snmp::IpAddress{{1, 2, 3, 4}}, false, std::nullopt},
      {"null", snmp::Null{}, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SnmpValueText(c.value, c.mac), c.text) << c.what;
}

// Only the exact name, compared with case, or its numeric OID without an instance counts as a MAC
// address.
TEST(SnmpValueText, MacAddressNames) {
  EXPECT_TRUE(IsMacAddressName("OidMacAdr"));
  EXPECT_TRUE(IsMacAddressName(".1.3.6.1.2.1.2.2.1.6"));
  EXPECT_FALSE(IsMacAddressName("oidmacadr"));
  EXPECT_FALSE(IsMacAddressName(".1.3.6.1.2.1.2.2.1.6.2"));
}

// The text is converted to the type of the variable's current value. Octets take the text as it
// is, even when it is empty. An integer allows surrounding blanks and one sign, but rejects a
// tail, two signs, an empty text and 2147483648, which is one past the int32 maximum. An address
// or counter cannot be set from text.
TEST(SnmpValueToSet, TheValueInTheVariablesType) {
  struct Case {
    const char* what;
    snmp::Value current;
    const char* text;
    std::optional<snmp::Value> expected;
  };
  const Case cases[] = {
      {"octets", snmp::OctetString("old"), "new text", snmp::Value(snmp::OctetString("new text"))},
      {"empty octets", snmp::OctetString("old"), "", snmp::Value(snmp::OctetString())},
      {"integer", std::int32_t{0}, "100", snmp::Value(std::int32_t{100})},
      {"negative integer", std::int32_t{0}, "-7", snmp::Value(std::int32_t{-7})},
      {"integer with blanks and sign", std::int32_t{0}, " +12 ", snmp::Value(std::int32_t{12})},
      {"integer from text", std::int32_t{0}, "abc", std::nullopt},
      {"integer with a tail", std::int32_t{0}, "12abc", std::nullopt},
      {"integer out of range", std::int32_t{0}, "2147483648", std::nullopt},
      {"two signs", std::int32_t{0}, "+-1", std::nullopt},
      {"empty integer", std::int32_t{0}, "", std::nullopt},
      {"address", snmp::IpAddress{}, "1.2.3.4", std::nullopt},
      {"counter", snmp::Counter32{}, "1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SnmpValueToSet(c.current, c.text), c.expected) << c.what;
}

}  // namespace
