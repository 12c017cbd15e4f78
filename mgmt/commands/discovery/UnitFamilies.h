#pragma once
// Which terminal family each unit was last found to be, as this process
// learnt it: a unit that answered the main family's community is of the
// main family, one that answered as the second family (ZQFamily.h) is of
// that one. Each family is asked with its own community, and a terminal
// does not answer the other's: asking the wrong family first costs a whole
// SNMP time-out. So a unit is asked as the main family first unless it is
// known to be of the second one, and as the second family only when it is
// not known to be of the main one. Thread-safe.
#include "mgmt/snmp/config/InitStruct.h"
#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"

enum class UnitFamily { Unknown, Main, Second };

void RememberUnitFamily(const MacIpEntry& unit, UnitFamily family);
UnitFamily KnownUnitFamily(const MacIpEntry& unit);

// 1 when the terminal at the unit's address is of the second family
// (IsZQUnit); a unit known to be of the main family is not asked. An answer
// is remembered.
int IsSecondFamilyUnit(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);

// The family of the terminal at the unit's address, each family asked with
// its own community in the order above; Unknown when it answers neither (or
// has no address). Nothing is woken.
UnitFamily AskUnitFamily(MacIpEntry* unit, InitStruct* init);
