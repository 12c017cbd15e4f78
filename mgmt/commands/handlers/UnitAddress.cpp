/*
 * Turns a command's MAC text into a unit and fills in the address the management service holds for
 * it.
 */
#include "mgmt/commands/handlers/UnitAddress.h"

#include <algorithm>
#include <cstdio>

#include "mgmt/commands/MGTRpcClient.h"

MacIpEntry UnitFromMacText(const char* macText) {
  MacIpEntry unit{};
  if (macText == nullptr) return unit;
  unsigned short bytes[6] = {};
  // Each %02hX reads up to two hex digits into a short; the copy narrows each to a byte, and bytes
  // that were not read stay 0.
  std::sscanf(macText, "%02hX%02hX%02hX%02hX%02hX%02hX", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
              &bytes[5]);
  std::copy(std::begin(bytes), std::end(bytes), unit.mac);
  return unit;
}

MacAddress MacOf(const MacIpEntry& unit) {
  MacAddress mac;
  std::copy(std::begin(unit.mac), std::end(unit.mac), mac.begin());
  return mac;
}

int LookUpUnitAddress(MacIpEntry* unit, ErrorStruct* err) {
  std::uint32_t address = 0;
  std::int32_t time = 0;
  if (MACtoIP_RPC(MacOf(*unit), &address, &time, err) != 1) {
    unit->ip = 0;
    return 0;
  }
  unit->ip = address;
  unit->time = time;
  return 1;
}
