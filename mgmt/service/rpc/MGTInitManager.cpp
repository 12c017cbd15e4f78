// The service's store of the parameters.
#include <new>
#include <string>

#include "mgmt/commands/rpc/MGTRpcLists.h"
#include "mgmt/commands/rpc/SettingsLog.h"
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "mgmt/service/discovery/PreInitFile.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::field_view;

// DebugLog takes a C string, so each formatted std::string passes through here.
void LogLine(const std::string& line) { DebugLog(line.c_str()); }

// The stored settings; passwords and communities are never written.
void WriteSettingsLog(const InitCopy& parameters) {
  using tolmira::text::format;
  const InitStruct& init = parameters.init();
  // The placeholder written in place of each of the three passwords and communities.
  const std::string hidden(kHiddenSetting);
  LogLine("MGTInit***********\n");
  LogLine(format("SoftwareRepos = %s\n", field_view(init.SWREPPATH)));
  LogLine(format("SoftwareReposUser = %s\n", field_view(init.SWREPUSR)));
  LogLine("SoftwareReposPassword = " + hidden + "\n");
  LogLine("SNMPGetCommunity = " + hidden + "\n");
  LogLine("SNMPSetCommunity = " + hidden + "\n");
  LogLine(format("SNMPRetry   = %d\n", init.SNMPQRYRTRY));
  LogLine(format("SNMPTimeout = %d\n", init.SNMPQRYTIMEOUT));
  LogLine(format("FTPServer = %s\n", field_view(init.FTPPATH)));
  LogLine(format("FTPUserName = %s\n", field_view(init.FTPUSR)));
  LogLine("FTPPassword = " + hidden + "\n");
  // One line for each subnet and each range, in their stored order.
  for (const std::string& subnet : parameters.subnets()) LogLine(format("Subnet = %s\n", subnet));
  for (const IPRange& range : parameters.ranges()) {
    LogLine(format("IP Begin = %s, IP End = %s\n", field_view(range.begin), field_view(range.end)));
  }
}

}  // namespace

namespace Hovlet {

int MGTInit_RPC(const ParameterBlock& block, std::span<const std::uint8_t> subnets,
                std::span<const std::uint8_t> ranges, ErrorStruct* err) {
  // The result stays 0 unless the block is stored.
  int result = 0;
  try {
    InitStruct init{};
    DecodeParameterBlock(block, init);
    // The block is decoded into a zero-initialized struct before the lists are unpacked. A failed
    // allocation while unpacking reaches the catch below with nothing stored.
    InitCopy parameters(init, UnpackSubnetList(subnets), UnpackRangeList(ranges));
    // A refused block leaves the last good parameters in force: one caller
    // without lists must not switch off the management of every terminal.
    if (HasListEntries(parameters)) {
      StoreParameters(parameters);
      // The log is written only after the store, so it shows parameters that are actually in
      // force.
      WriteSettingsLog(parameters);
      result = 1;
    } else {
      ReportEmptyLists(err);
    }
  } catch (const std::bad_alloc&) {
    ReportNoMemory(err);
  }
  // Runs after every call, whether the block was stored, refused or failed for lack of memory.
  PreloadThePreInitLoadFile();
  return result;
}

}  // namespace Hovlet
