// The service's answers about discoveries and the address table.
#include <optional>

#include "mgmt/commands/rpc/DebuggerTrace.h"
#include "mgmt/service/discovery/Discovery.h"
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/snmp/log/ManagementLog.h"

namespace {

// Results of GetNextDiscover_RPC with an empty queue.
constexpr int kQueueEmptyWhileDiscovering = 2;
constexpr int kQueueEmptyAndDiscoveryOver = 3;

// Whether the mode needs a list that the stored parameters lack.
bool LacksListFor(std::int16_t mode, const InitCopy& parameters) {
  const bool broadcast = mode == 0 || mode == 2 || mode == 4 || mode == 6;
  const bool walk = mode == 1 || mode == 2 || mode == 5 || mode == 6;
  return (broadcast && parameters.subnets().empty()) || (walk && parameters.ranges().empty());
}

// The stored parameters with at least one list entry; else none, with err
// set (3000 or 3001).
std::optional<InitCopy> ParametersWithLists(ErrorStruct* err) {
  std::optional<InitCopy> parameters = StoredParametersOrReport(err);
  if (parameters && !HasListEntries(*parameters)) {
    ReportEmptyLists(err);
    return std::nullopt;
  }
  return parameters;
}

}  // namespace

namespace Hovlet {

int StartDiscover_RPC(std::int16_t mode, ErrorStruct* err) {
  const std::optional<InitCopy> parameters = ParametersWithLists(err);
  if (!parameters) return 0;
  if (LacksListFor(mode, *parameters)) {
    ReportEmptyLists(err);
    return 0;
  }
  if (StartDiscoverThread(mode) != 1) {
    SetError(err, kErrorTypeMgt, 3003, "Unable to start discovery thread", "Unable to start discovery thread");
    return 0;
  }
  return 1;
}

int GetDiscoverStatus_RPC(ErrorStruct* err) {
  if (!ParametersWithLists(err)) return 0;
  return GetDiscoveryStatus(err);
}

int MACtoIP_RPC(const MacAddress& mac, std::uint32_t* address, std::int32_t* time, ErrorStruct* err) {
  if (!StoredParametersOrReport(err)) return 0;
  if (LookupMacIp(mac, address, time) == 1) return 1;
  constexpr const char* kText = "MACToIP: No IP corresponding to MAC";
  SetError(err, kErrorTypeMgt, 3002, kText, kText);
  DebuggerTrace(kText);
  return 0;
}

int GetNextDiscover_RPC(MacAddress* mac, std::uint32_t* address, std::int32_t* time, DiscoverBuffer*, std::int16_t,
                        ErrorStruct* err) {
  if (!ParametersWithLists(err)) return 0;
  const int result = GetNextDiscoveredUnit(mac, address);
  if (result == 1) *time = 0;
  // A discovery just started may not have begun its pass yet: its caller
  // is to look again, not to take the discovery for over.
  ErrorStruct status{};
  if (result == kQueueEmptyAndDiscoveryOver && GetDiscoveryStatus(&status) == kDiscoveryRunning) {
    return kQueueEmptyWhileDiscovering;
  }
  return result;
}

}  // namespace Hovlet
