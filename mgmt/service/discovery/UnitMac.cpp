/*
 * Asks the terminal at a network-order address for its MAC through FastGetSNMPMacAddress, then
 * parses the returned text into six bytes with TextToMac. It gives none when either step fails.
 */
#include "mgmt/service/discovery/UnitMac.h"

#include <algorithm>

#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "platform/text/bounded_copy.h"

std::optional<MacAddress> AskUnitMac(std::uint32_t address, InitStruct* init, ErrorStruct* err) {
  MacIpEntry unit{};
  unit.ip = address;
  SNMPRequest req{};
  req.unit = &unit;
  if (FastGetSNMPMacAddress(&req, init, err) != 1) return std::nullopt;
  unsigned char mac[6];
  if (!TextToMac(tolmira::text::field_view(req.value), mac)) return std::nullopt;
  MacAddress result;
  std::copy(std::begin(mac), std::end(mac), result.begin());
  return result;
}
