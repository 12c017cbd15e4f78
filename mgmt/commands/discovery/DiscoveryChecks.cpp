/*
 * Per-unit checks used by discovery, each opening its own TerminalRequest on the unit. Identity is
 * read as the platform text and, only when that is not empty, the Kver registry value; OemIdOf and
 * PlatformIdOf turn these into ids. MatchOsAndOem chains the steps: it reads the OS description,
 * in queue mode finds a list entry within it, then gets the OEM id and tests it against the
 * filter. Each step writes its outcome to the debug log.
 */
#include "mgmt/commands/discovery/DiscoveryChecks.h"

#include <optional>
#include <string_view>

#include "mgmt/commands/handlers/CommandParameters.h"
#include "mgmt/commands/discovery/DiscoveryIdentity.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::format;

constexpr const char* kKverKey = "Platform";
constexpr const char* kKverName = "Kver";
constexpr int kTextValueType = 2;

void Log(const std::string& text) { DebugLog(text.c_str()); }

// What a terminal reports of its identity.
struct IdentityTexts {
  std::string platform;  // empty when unreadable
  std::optional<std::string> kver;
};

IdentityTexts ReadIdentityTexts(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  IdentityTexts texts;
  TerminalRequest request(unit, init, err);
  // An unanswered or empty platform leaves platform empty, and Kver is then never asked for.
  if (request.Get("EntOidPlatForm") == 1) texts.platform = std::string(request.Value());
  if (texts.platform.empty()) return texts;
  if (request.RegistryValue(kKverKey, kKverName, kTextValueType) == 1) texts.kver = std::string(request.Value());
  return texts;
}

bool IsSingleUnit(const DiscoveryFilter* filter) { return filter->oemIds[0] == kSingleUnitMode; }

bool IsWanted(const DiscoveryFilter* filter, int oemId) {
  for (std::int32_t i = 0; i < filter->count; ++i) {
    if (filter->oemIds[i] == oemId) return true;
  }
  return false;
}

}  // namespace

int IsUnitAlive(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  TerminalRequest request(unit, init, err);
  // The response check uses its own record: a non-zero code there counts as no answer even when
  // DoesUnitRespond gives 1, and the caller's err is left out of it.
  ErrorStruct check{};
  return DoesUnitRespond(request.get(), init, &check) == 1 && check.code == 0 ? 1 : 0;
}

int GetUnitOS(MacIpEntry* unit, InitStruct* init, std::string& os, ErrorStruct* err) {
  TerminalRequest request(unit, init, err);
  if (request.Get("EntOidOS") != 1) return 0;
  os = std::string(request.Value());
  return 1;
}

int GetOemId(MacIpEntry* unit, InitStruct* init, int* id, ErrorStruct* err) {
  const IdentityTexts texts = ReadIdentityTexts(unit, init, err);
  bool buildNumberAnswers = false;
  // The build number is asked only for a platform other than "OZU" that has no Kver; OemIdOf then
  // gives kIdNone if it answers and kIdUnknown if not.
  if (!texts.platform.empty() && !texts.kver && !SameWord(texts.platform, "OZU")) {
    TerminalRequest request(unit, init, err);
    buildNumberAnswers = request.Get("EntOidBuildNum") == 1;
  }
  *id = OemIdOf(texts.platform, texts.kver, buildNumberAnswers);
  Log(format("IP=%s :: OEM id = %d", IpToText(unit->ip), *id));
  return IsValidOemId(*id) ? 1 : 0;
}

int GetPlatformId(MacIpEntry* unit, InitStruct* init, int* id, ErrorStruct* err) {
  const IdentityTexts texts = ReadIdentityTexts(unit, init, err);
  *id = PlatformIdOf(texts.platform, texts.kver);
  Log(format("IP=%s :: OEM id = %d", IpToText(unit->ip), *id));
  return *id != kIdUnknown ? 1 : 0;
}

int MatchOsAndOem(MacIpEntry* unit, InitStruct* init, const DiscoveryFilter* filter, char* const* list,
                  std::string& matched, int* oemId, ErrorStruct* err) {
  matched.clear();
  std::string os;
  if (GetUnitOS(unit, init, os, err) != 1) {
    Log(format("Matching failed 2: Os = %s", os));
    return 0;
  }
  Log(format("Matching Os = %s", os));
  // In single-unit mode the list is not searched and matched stays empty.
  const bool single = IsSingleUnit(filter);
  if (!single) {
    // The list must be non-null and null-terminated; the first entry found as a substring of the
    // OS text wins.
    for (char* const* entry = list; *entry != nullptr; ++entry) {
      if (os.find(*entry) != std::string::npos) {
        matched = *entry;
        break;
      }
    }
    if (matched.empty()) {
      Log(format("Matching failed 1: Os = %s", os));
      return 0;
    }
  }
  if (GetOemId(unit, init, oemId, err) != 1) {
    Log(format("Matching failed 2: OEM ID = %d", *oemId));
    return 0;
  }
  // kIdNone passes in any mode, single-unit mode takes any id that GetOemId judged valid, and
  // otherwise the id must be among the filter's first count ids.
  if (*oemId == kIdNone || single || IsWanted(filter, *oemId)) return 1;
  Log(format("Matching failed 1: OEM ID = %d", *oemId));
  return 0;
}

int IsCEInList(char* const* list) {
  for (char* const* entry = list; *entry != nullptr; ++entry) {
    // The comparison is by SameWord, so a whole entry "ce" or "Ce" also counts.
    if (SameWord(*entry, "CE")) return 1;
  }
  return 0;
}
