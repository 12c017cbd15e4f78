/*
 * Hands discovery results to callers one unit per call. In queue mode it takes units from the
 * service's discovery queue through GetNextDiscover_RPC. It skips MACs listed in Exclusion.Txt and
 * checks each remaining unit as the main family first (alive, then OS and OEM match), then as the
 * second family, returning at the first unit it fills. In single-unit mode it locates the given
 * unit, wakes it if neither family answers, and checks it once. The walk state (first-call flag
 * and exclusion list) lasts across calls and is reset only when the queue reports kDiscoveryOver.
 */
#include "mgmt/commands/discovery/DiscoveryInfo.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/discovery/DiscoveryExclusions.h"
#include "mgmt/commands/discovery/DiscoveryIdentity.h"
#include "mgmt/commands/discovery/UnitFamilies.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/commands/handlers/UnitAddress.h"
#include "mgmt/commands/handlers/UnitChecks.h"
#include "mgmt/commands/discovery/ZQFamily.h"
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/termcfg/Nostel.h"
#include "platform/fs/files/file_content.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;
using tolmira::text::format;

// Error code set when the record, list, filter or the filter's OEM ids are null.
constexpr int kMgtNoFilter = 1215;
// Error code set in single-unit mode when list[0] (MAC) or list[1] (address) is missing.
constexpr int kMgtNoUnitGiven = 1001;

// One discovery as the caller walks its queue: whether the next call is
// its first, and the units it leaves out.
struct DiscoveryWalk {
  std::mutex lock;
  // True until the first queue call of a walk. It is set again only when a walk ends with
  // kDiscoveryOver.
  bool firstCall = true;
  // MAC texts from Exclusion.Txt, compared with MacToText of each queued unit.
  std::vector<std::string> excluded;
};

DiscoveryWalk& Walk() {
  // A function-local static built on first use and shared by every queue-mode call in the process.
  static DiscoveryWalk walk;
  return walk;
}

// Replaces the list by the MACs of Exclusion.Txt; a file that cannot be
// opened keeps the current list.
void LoadExclusionList(std::vector<std::string>& excluded, InitStruct* init, ErrorStruct* err) {
  std::vector<char> path(kInitFilePathBufferSize);
  InitFilePath("Exclusion.Txt", path.data(), init, err);
  const tolmira::fs::Result<std::string> content = tolmira::fs::read_file(tolmira::fs::PathText(path.data()));
  if (content) excluded = ExclusionMacs(*content);
}

void Log(const std::string& text) { DebugLog(text.c_str()); }

// The unit of single-unit mode: the MAC of list[0] at the service's address
// for it, else at list[1]; 1 when it is awake. Each family is asked with its
// own community (AskUnitFamily) before the unit is taken for asleep and
// woken.
int SingleUnit(char* const* list, MacIpEntry& unit, InitStruct* init, ErrorStruct* err) {
  if (list[0] == nullptr || list[1] == nullptr) {
    return CommandFailure(err, kMgtNoUnitGiven, "GetDiscover: No Mac or IP speciified");
  }
  unit = UnitFromMacText(list[0]);
  ErrorStruct lookup{};
  // The lookup error goes to a local record, so a failed lookup never reaches the caller's err.
  if (LookUpUnitAddress(&unit, &lookup) != 1) {
    MacIpEntry given{};
    // As a fallback the MAC and address are joined as "MAC:address" and parsed. Only the parsed
    // address is kept; the MAC stays as UnitFromMacText read it.
    std::string line = std::string(list[0]) + ":" + list[1];
    if (ParseMACIPBuf(line.data(), &given) == 1) unit.ip = given.ip;
  }
  // A unit that either family answers is awake. Only otherwise is it woken, and TryWOL's result
  // decides the call.
  if (AskUnitFamily(&unit, init) != UnitFamily::Unknown) return 1;
  return TryWOL(&unit, init, err);
}

// Fills the record of a main-family unit; the result of GetClientInfo.
int FillMainFamily(tag_CLIENTINFOA* record, MacIpEntry& unit, InitStruct* init, const std::string& matched, int oemId,
                   ErrorStruct* err) {
  // The record is seeded with MAC, address, matched OS and OEM id before GetClientInfo fills the
  // rest.
  copy_bounded(record->CLMACADD, std::string_view(MacToText(unit.mac)));
  copy_bounded(record->IPADDR, std::string_view(IpToText(unit.ip)));
  copy_bounded(record->OS, std::string_view(matched));
  record->CLIENTID = oemId;
  Log("It's a CE");
  const int result = GetClientInfo(&unit, init, record, err);
  // The OS becomes "CE" whatever matched or GetClientInfo wrote. KnowClientFamily later reads the
  // family from this text.
  copy_bounded(record->OS, kMainFamilyOs);
  int platformId = kIdUnknown;
  // The suffix is added only when an image was filled, the OEM id is not kIdNone and the platform
  // id was read. The two ids are joined with no separator: image "X", platform 3, OEM 7 gives
  // "X-37".
  if (record->IMAGE[0] != '\0' && oemId != kIdNone && GetPlatformId(&unit, init, &platformId, err) == 1) {
    const std::string image = std::string(field_view(record->IMAGE)) + format("-%d%d", platformId, oemId);
    copy_bounded(record->IMAGE, std::string_view(image));
  }
  Log(format("(After call to IsUnitAlive) Client info received for IP = %s MAC = %s, MGTRet = %d \r\n",
             IpToText(unit.ip), MacToText(unit.mac), result));
  return result;
}

// The result is GetZQClientInfo's: 1, or 5 (kDiscoveryUnitPartlyFilled) when some reads failed.
int FillSecondFamily(tag_CLIENTINFOA* record, MacIpEntry& unit, InitStruct* init, ErrorStruct* err) {
  copy_bounded(record->IPADDR, std::string_view(IpToText(unit.ip)));
  copy_bounded(record->CLMACADD, std::string_view(MacToText(unit.mac)));
  copy_bounded(record->OS, kSecondFamilyOs);
  record->CLIENTID = 1;
  return GetZQClientInfo(&unit, init, record, err);
}

}  // namespace

int RunGetDiscoveryInfo(tag_CLIENTINFOA* record, const DiscoveryFilter* filter, char* const* list, ErrorStruct* err) {
  if (record == nullptr || list == nullptr || filter == nullptr || filter->oemIds == nullptr) {
    return CommandFailure(err, kMgtNoFilter, "GetDiscover loop: no OS & OEM specified");
  }
  // Single-unit mode is chosen by the first OEM id alone.
  const bool single = filter->oemIds[0] == kSingleUnitMode;
  std::memset(record, 0, sizeof *record);
  if (err != nullptr) std::memset(err, 0, sizeof *err);
  InitCopy init;
  if (GetInit_RPC(init, err) != 1) return kDiscoveryFailed;
  // The second family is checked only when MGT.INI enables it and "ZQ" is in the list.
  const bool secondFamily = IsZQFamilyEnabled(init.get(), err) == 1 && IsZQInList(list, err) == 1;
  const bool mainFamily = IsCEInList(list) == 1;

  DiscoveryWalk& walk = Walk();
  // Single-unit calls never take the lock or touch the walk. A queue call holds the lock until it
  // returns, so queue calls, including their network checks, run one at a time.
  std::unique_lock<std::mutex> walking(walk.lock, std::defer_lock);
  if (!single) {
    walking.lock();
    // Exclusions are reloaded only at the start of a walk.
    if (walk.firstCall) LoadExclusionList(walk.excluded, init.get(), err);
  }
  int result = kDiscoveryFailed;
  for (;;) {
    MacIpEntry unit{};
    if (single) {
      if (SingleUnit(list, unit, init.get(), err) != 1) return kDiscoveryFailed;
    } else {
      MacAddress mac{};
      DiscoverBuffer buffer{};
      // The first-call flag is sent as 1 once per walk and cleared right after, whatever the
      // result.
      result = GetNextDiscover_RPC(&mac, &unit.ip, &unit.time, &buffer, walk.firstCall ? 1 : 0, err);
      walk.firstCall = false;
      std::memcpy(unit.mac, mac.data(), sizeof unit.mac);
      Log(format("GetNextDiscover_RPC: MAC= %s, IP = %s, MGRet = %d\r\n", MacToText(unit.mac), IpToText(unit.ip),
                 result));
      // Any result other than 1 ends the loop and is returned, for example 2 (still running) or 3
      // (over).
      if (result != 1) break;
      if (IsExcludedMac(walk.excluded, MacToText(unit.mac))) continue;
    }
    // Cleared again for each unit, so fields from an earlier unit that matched neither family
    // cannot leak into the result.
    std::memset(record, 0, sizeof *record);
    std::string matched;
    int oemId = kIdUnknown;
    // A unit known to be of one family is not asked as the other.
    const UnitFamily family = KnownUnitFamily(unit);
    // Short-circuited, so the OS and OEM match runs only on a unit that is alive and not known to
    // be of the second family.
    if ((mainFamily || single) && family != UnitFamily::Second && IsUnitAlive(&unit, init.get(), err) == 1 &&
        MatchOsAndOem(&unit, init.get(), filter, list, matched, &oemId, err) == 1) {
      RememberUnitFamily(unit, UnitFamily::Main);
      return FillMainFamily(record, unit, init.get(), matched, oemId, err);
    }
    if ((secondFamily || single) && family != UnitFamily::Main) {
      Log("Checking if ZQ");
      if (IsSecondFamilyUnit(&unit, init.get(), err) == 1) {
        Log("It's a ZQ");
        return FillSecondFamily(record, unit, init.get(), err);
      }
    }
    // A single unit gets one attempt. Only queue mode moves on to the next unit.
    if (single) return kDiscoveryFailed;
  }
  // Only the end of the queue resets the walk. After a failure or "still running", the next call
  // continues the same walk with the same exclusions.
  if (result == kDiscoveryOver) {
    walk.excluded.clear();
    walk.firstCall = true;
  }
  return result;
}
