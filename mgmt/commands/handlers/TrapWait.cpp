/*
 * Polls the management service's trap store for a terminal's answer to an operation.
 * NoteTrapWaitStart captures the start. GetSpecificTrap then sleeps through each slice from
 * TrapWaitSlices, rereads the unit's traps with ReadTrapsSince, keeps the new ones with
 * TrapsSinceStart and compares them with the filter entries. The start must be noted before the
 * operation is triggered, or its answer would be counted among the earlier traps.
 */
#include "mgmt/commands/handlers/TrapWait.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/commands/handlers/UnitAddress.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::format;

constexpr int kSliceDivisor = 10;
constexpr int kExtendedTrapBase = 4700;
constexpr int kTrapTimeout = 4799;
constexpr std::size_t kLoggedEntries = 5;

std::int32_t Now() { return static_cast<std::int32_t>(std::time(nullptr)); }

// The unit's traps newest first, up to the first one stamped before
// `since`; none when the store could not be read.
std::optional<std::vector<TrapEntry>> ReadTrapsSince(const MacIpEntry& unit, std::int32_t since) {
  std::vector<TrapEntry> traps;
  TrapSearch search;
  TrapEntry entry;
  ErrorStruct err{};
  // `first` is 1 only for the first call, which begins the search kept in `search`. GetTrap_RPC
  // returns 1 for each entry it delivers.
  for (int first = 1; GetTrap_RPC(MacOf(unit), &entry, &search, first, &err) == 1; first = 0) {
    if (entry.time < since) return traps;
    traps.push_back(entry);
  }
  // A code in err after the last call marks a failed read, and the traps gathered so far are
  // dropped.
  if (err.code != 0) return std::nullopt;
  return traps;
}

// Always five numbers, one column chosen by the member pointer, with missing entries as 0. For
// example, the transfer filter's generic column reads "6 0 1 6 0".
std::string EntryNumbers(const TrapFilter& filter, std::int32_t TrapFilterEntry::*field) {
  std::string numbers;
  for (std::size_t i = 0; i < kLoggedEntries; ++i) {
    const std::int32_t value = i < filter.entries.size() ? filter.entries[i].*field : 0;
    numbers += (i == 0 ? "" : " ") + std::to_string(value);
  }
  return numbers;
}

void LogSearch(const std::string& mac, const std::string& ip, const TrapFilter& filter, int timeoutSeconds) {
  const std::string text = format(
      "GetSpecificTrap: Search\r\nMAC: %s\r\nIP: %s\r\nGeneric trap: %s\r\nSpecific trap: %s\r\nExtended trap: "
      "%s\r\nTimeout:%d",
      mac, ip, EntryNumbers(filter, &TrapFilterEntry::generic), EntryNumbers(filter, &TrapFilterEntry::specific),
      EntryNumbers(filter, &TrapFilterEntry::extended), timeoutSeconds);
  DebugLog(text.c_str());
}

TrapFilter MakeFilter(const TrapWaitStart& start, std::vector<TrapFilterEntry> entries) {
  return TrapFilter{start, std::move(entries)};
}

}  // namespace

TrapWaitStart NoteTrapWaitStart(const MacIpEntry& unit) {
  const std::int32_t now = Now();
  // Reading with `since` set to now gathers only the unit's traps stamped this second or later, so
  // their count is what the store already held of this second.
  const std::optional<std::vector<TrapEntry>> stored = ReadTrapsSince(unit, now);
  return TrapWaitStart{now, stored ? static_cast<int>(stored->size()) : kUnknownEarlierTraps};
}

TrapFilter StartTrapFilter(const TrapWaitStart& start) { return MakeFilter(start, {{0, 0, 0}, {1, 0, 0}}); }

TrapFilter TransferTrapFilter(const TrapWaitStart& start) {
  return MakeFilter(start, {{6, 5, 0}, {0, 0, 0}, {1, 0, 0}, {6, 6, 0}});
}

std::vector<int> TrapWaitSlices(int timeoutSeconds) {
  if (timeoutSeconds < kSliceDivisor) return {timeoutSeconds};
  const int slice = timeoutSeconds / kSliceDivisor;
  // 30 gives ten slices of 3; 25 gives eleven of 2, which add up to 22.
  const int count = kSliceDivisor + (timeoutSeconds % kSliceDivisor != 0 ? 1 : 0);
  return std::vector<int>(count, slice);
}

std::vector<TrapEntry> TrapsSinceStart(const std::vector<TrapEntry>& newestFirst, const TrapWaitStart& start) {
  std::vector<TrapEntry> recent;
  for (const TrapEntry& trap : newestFirst) {
    if (trap.time < start.time) break;
    recent.push_back(trap);
  }
  if (start.earlierTraps == kUnknownEarlierTraps) {
    std::erase_if(recent, [&](const TrapEntry& trap) { return trap.time <= start.time; });
    return recent;
  }
  // The traps stored before the start are the oldest of the recent ones.
  const std::size_t earlier = std::min(recent.size(), static_cast<std::size_t>(start.earlierTraps));
  recent.resize(recent.size() - earlier);
  return recent;
}

int GetSpecificTrap(const MacIpEntry& unit, TrapFilter& filter, int timeoutSeconds, ErrorStruct* err) {
  const std::string mac = MacToText(unit.mac);
  const std::string ip = IpToText(unit.ip);
  LogSearch(mac, ip, filter, timeoutSeconds);
  if (filter.entries.size() > kMaxTrapFilterEntries) filter.entries.resize(kMaxTrapFilterEntries);

  for (const int slice : TrapWaitSlices(timeoutSeconds)) {
    // Each slice is slept before reading, so the first read comes one slice after the call; a
    // slice of 0 or less reads at once.
    std::this_thread::sleep_for(std::chrono::seconds(std::max(slice, 0)));
    const std::optional<std::vector<TrapEntry>> stored = ReadTrapsSince(unit, filter.start.time);
    if (!stored) continue;
    // Traps are tried newest first, each against the entries in order. The first pair with equal
    // generic and specific numbers ends the wait, either as success or as an extended error.
    for (const TrapEntry& trap : TrapsSinceStart(*stored, filter.start)) {
      for (TrapFilterEntry& entry : filter.entries) {
        if (entry.generic != trap.generic || entry.specific != trap.specific) continue;
        if (trap.extended > 0) {
          // The code is written back into the caller's filter; extended code 3 gives error code
          // 4703.
          entry.extended = trap.extended;
          const std::string text = format(
              "GetSpecificTrap: Trap received indicates extended trap error\r\nMAC: %s\r\nIP: %s", mac, ip);
          SetError(err, kErrorTypeExtTrap, kExtendedTrapBase + trap.extended, text.c_str(), text.c_str());
          return 0;
        }
        const std::string found = format("GetSpecificTrap: Found!\r\nMAC: %s\r\nIP: %s\r\nGeneric: %d\r\nSpecific: %d\r\n",
                                         mac, ip, trap.generic, trap.specific);
        DebugLog(found.c_str());
        return 1;
      }
    }
  }
  const std::string text =
      format("GetSpecificTrap: Timeout expired with no applicable traps found\r\nMAC: %s\r\nIP: %s", mac, ip);
  SetError(err, kErrorTypeExtTrap, kTrapTimeout, text.c_str(), text.c_str());
  return 0;
}

int WaitTransferTrap(const MacIpEntry& unit, int timeoutSeconds, const TrapWaitStart& start, ErrorStruct* err) {
  TrapFilter filter = TransferTrapFilter(start);
  // The filter is local, so an extended code reaches the caller only through err.
  return GetSpecificTrap(unit, filter, timeoutSeconds, err);
}
