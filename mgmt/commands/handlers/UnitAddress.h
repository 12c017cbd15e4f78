#pragma once
// The unit a command names: its MAC read from the command's MAC text, and
// its address as the management service knows it.
#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"

// The unit of a MAC text of 12 hexadecimal digits, read two digits a byte;
// bytes that the text does not supply stay 0. No address yet.
MacIpEntry UnitFromMacText(const char* macText);

MacAddress MacOf(const MacIpEntry& unit);

// Asks the service for the unit's address: 1 with unit->ip and unit->time
// set; else 0 with unit->ip 0 and err holding the service's answer (3002
// when it does not know the unit).
int LookUpUnitAddress(MacIpEntry* unit, ErrorStruct* err);
