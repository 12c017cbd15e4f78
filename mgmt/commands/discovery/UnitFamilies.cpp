/*
 * Remembers, per 6-byte MAC, which terminal family a unit was found to be, in a mutex-guarded map
 * built on first use. RememberUnitFamily overwrites an entry. KnowClientFamily only inserts when
 * the MAC is absent, so answers this process got from the unit itself outrank stored records.
 * IsSecondFamilyUnit and AskUnitFamily combine this map with network checks, so a unit of known
 * family skips the other family's SNMP time-out.
 */
#include "mgmt/commands/discovery/UnitFamilies.h"

#include <array>
#include <map>
#include <mutex>

#include "mgmt/commands/discovery/ZQFamily.h"
#include "mgmt/commands/handlers/CommandParameters.h"
#include "mgmt/commands/handlers/UnitChecks.h"
#include "mgmt/snmp/terminal/MacIpText.h"

namespace {

using MacKey = std::array<unsigned char, 6>;

struct Families {
  std::mutex lock;
  std::map<MacKey, UnitFamily> known;
};

Families& Known() {
  static Families families;
  return families;
}

MacKey KeyOf(const MacIpEntry& unit) {
  MacKey key{};
  // Only the first six bytes of the unit's MAC form the key.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = unit.mac[i];
  return key;
}

}  // namespace

void RememberUnitFamily(const MacIpEntry& unit, UnitFamily family) {
  Families& families = Known();
  const std::lock_guard guard(families.lock);
  // A later answer replaces any earlier family for the same MAC.
  families.known[KeyOf(unit)] = family;
}

UnitFamily KnownUnitFamily(const MacIpEntry& unit) {
  Families& families = Known();
  const std::lock_guard guard(families.lock);
  const auto found = families.known.find(KeyOf(unit));
  return found == families.known.end() ? UnitFamily::Unknown : found->second;
}

UnitFamily FamilyOfClientOs(std::string_view os) {
  if (SameWord(os, kMainFamilyOs)) return UnitFamily::Main;
  if (SameWord(os, kSecondFamilyOs)) return UnitFamily::Second;
  return UnitFamily::Unknown;
}

int KnowClientFamily(std::string_view macText, std::string_view os) {
  const UnitFamily family = FamilyOfClientOs(os);
  MacIpEntry unit{};
  // Returns 0 for an OS naming neither family or for a MAC text that TextToMac rejects. Nothing is
  // stored then.
  if (family == UnitFamily::Unknown || !TextToMac(macText, unit.mac)) return 0;
  Families& families = Known();
  const std::lock_guard guard(families.lock);
  families.known.try_emplace(KeyOf(unit), family);  // what this process learnt itself stays
  return 1;
}

int IsSecondFamilyUnit(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  // A unit known to be of the main family is refused without any network traffic.
  if (unit == nullptr || KnownUnitFamily(*unit) == UnitFamily::Main) return 0;
  if (IsZQUnit(unit, init, err) != 1) return 0;
  // Only a positive answer is stored. A failed check leaves any earlier entry as it was.
  RememberUnitFamily(*unit, UnitFamily::Second);
  return 1;
}

UnitFamily AskUnitFamily(MacIpEntry* unit, InitStruct* init) {
  // Without an address nothing is asked and nothing is stored.
  if (unit == nullptr || unit->ip == 0) return UnitFamily::Unknown;
  // What the checks report is not the caller's failure.
  ErrorStruct check{};
  // If a unit known to be of the second family fails here, it still gets the main family's query,
  // then is asked as the second family once more below.
  if (KnownUnitFamily(*unit) == UnitFamily::Second && IsSecondFamilyUnit(unit, init, &check) == 1) {
    return UnitFamily::Second;
  }
  // A ping, then the main family's MAC query, which remembers its answer.
  if (ValidateAwakeWOL(unit, init, 0, &check) == 1) return UnitFamily::Main;
  return IsSecondFamilyUnit(unit, init, &check) == 1 ? UnitFamily::Second : UnitFamily::Unknown;
}
