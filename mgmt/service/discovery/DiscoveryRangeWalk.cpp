// The range walk of a discovery: every address of every stored range is
// pinged, and each one that answers is asked for its MAC.
#include <ctime>
#include <optional>
#include <string>

#include "mgmt/commands/discovery/ZQFamily.h"
#include "mgmt/service/discovery/DiscoveryPasses.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/discovery/UnitMac.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/snmp/Ping.h"
#include "platform/net/address.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

constexpr int kDefaultSnmpTimeoutMs = 200;
constexpr int kDefaultSnmpRetries = 2;
constexpr int kDefaultPingTimeoutMs = 200;

// The settings of the walk: the stored parameters with the walk's SNMP
// time-out and retries, and the second family's copy of them when the
// family is considered.
struct WalkSettings {
  InitStruct walk{};
  std::optional<InitStruct> family;
  int pingTimeoutMs = kDefaultPingTimeoutMs;
};

WalkSettings ReadWalkSettings(DiscoveryPass& pass) {
  WalkSettings settings;
  settings.walk = pass.parameters.init();
  settings.walk.SNMPQRYTIMEOUT = DiscoverySetting(pass, "Misc", "AltDURSNMPTimeout", kDefaultSnmpTimeoutMs);
  settings.walk.SNMPQRYRTRY = DiscoverySetting(pass, "Misc", "AltDURSNMPRetry", kDefaultSnmpRetries);
  settings.pingTimeoutMs = DiscoverySetting(pass, "Misc", "ALTPingTimeout", kDefaultPingTimeoutMs);
  if (IsZQFamilyEnabled(&settings.walk, &pass.err) == 1) {
    InitStruct family{};
    if (GetZQInitStruct(&settings.walk, &family, nullptr, nullptr, &pass.err) == 1) settings.family = family;
  }
  return settings;
}

// One address (host order): entered when it answers the ping and tells its
// MAC with the walk's settings or, failing that, the second family's.
void Visit(DiscoveryPass& pass, WalkSettings& settings, std::uint32_t host) {
  // A terminal that does not answer is not reported.
  ErrorStruct ignored{};
  if (MGTPing(tolmira::net::ipv4_text(host).c_str(), settings.pingTimeoutMs, &ignored) != 1) return;
  const std::uint32_t address = tolmira::net::to_network_order(host);
  if (pass.Stopping()) return;
  std::optional<MacAddress> mac = AskUnitMac(address, &settings.walk, &ignored);
  if (!mac && settings.family && !pass.Stopping()) mac = AskUnitMac(address, &*settings.family, &ignored);
  if (mac) AddMacIpToTable(*mac, address, static_cast<std::int32_t>(std::time(nullptr)));
}

}  // namespace

void DiscoverThreadRangeWalk(DiscoveryPass& pass) {
  BeginDiscoveryPass();
  WalkSettings settings = ReadWalkSettings(pass);
  for (const IPRange& range : pass.parameters.ranges()) {
    const auto begin = tolmira::net::parse_ipv4(tolmira::text::field_view(range.begin));
    const auto end = tolmira::net::parse_ipv4(tolmira::text::field_view(range.end));
    if (!begin || !end) {
      DebugLog(tolmira::text::format("DiscoverThreadRangeWalk: invalid range %s - %s",
                                     tolmira::text::field_view(range.begin), tolmira::text::field_view(range.end))
                   .c_str());
      continue;
    }
    // Counted in 64 bits, so that a range ending at 255.255.255.255 ends.
    for (std::uint64_t host = *begin; host <= *end && !pass.Stopping(); ++host) {
      Visit(pass, settings, static_cast<std::uint32_t>(host));
    }
  }
  EndDiscoveryPass();
}
