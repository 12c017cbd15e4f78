#pragma once
// Which terminal family each unit was last found to be, as this process
// learnt it: a unit that answered the main family's community is of the
// main family, one that answered as the second family (ZQFamily.h) is of
// that one. Each family is asked with its own community, and a terminal
// does not answer the other's: asking the wrong family first costs a whole
// SNMP time-out. So a unit is asked as the main family first unless it is
// known to be of the second one, and as the second family only when it is
// not known to be of the main one. A process that has not asked a unit yet
// learns its family from the client record that the services keep for it
// (KnowClientFamily): the OS that discovery stored names it. Thread-safe.
#include <string_view>

#include "mgmt/snmp/config/InitStruct.h"
#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"

enum class UnitFamily { Unknown, Main, Second };

// The OS that discovery stores in the client record of each family.
inline constexpr std::string_view kMainFamilyOs = "CE";
inline constexpr std::string_view kSecondFamilyOs = "ZQ";

// The family a client record's OS names (either text in any case); Unknown
// for any other OS.
UnitFamily FamilyOfClientOs(std::string_view os);

// The unit with the MAC (12 hexadecimal digits) is of the family that its
// client record's OS names, unless this process has learnt its family by
// asking it: 1 when the OS names a family and the MAC is valid, else 0.
int KnowClientFamily(std::string_view macText, std::string_view os);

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
