// Whether the management library is used, its initialisation and the
// networks it knows.
#include "services/comms/mgt/MgtGlue.h"

#include <atomic>
#include <exception>
#include <string>
#include <vector>

#include "common/registry_access.h"
#include "common/service_config_names.h"
#include "platform/fs/files/file_content.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/MasterShareFiles.h"
#include "services/comms/SubnetTable.h"
#include "services/comms/mgt/ServiceMgtRecords.h"
#include "services/dbif/Vosk.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

namespace {

// The cached decision: whether the registry value was read, and its value.
std::atomic<bool> g_useMgtCached{false};
// g_useMgtValue is the answer CheckUseMGT gives; while g_useMgtCached is set it is returned
// without reading the registry.
std::atomic<bool> g_useMgtValue{false};

// At most this many subnets of the service's list, of at most this many
// characters, initialise the library.
constexpr std::size_t kMaxInitSubnets = 1999;
// Longer subnet texts are cut, not dropped, and subnets past the 1999th are left out of MGTInit.
constexpr std::size_t kMaxInitSubnetChars = 49;

// The library refuses to start with these results of MGTInit.
bool InitFailed(int result) { return result == 0 || result == 4 || result == 5; }

// The parameter record as the library's initialisation record takes it: the
// MASTER path without its trailing backslash.
bool ReadInitParameters(long db, tag_PARAMETERINFO& parameters) {
  // Only one trailing backslash is removed: "\\srv\share\" becomes "\\srv\share".
  if (!DB_GetParameter(db, &parameters)) return false;
  std::wstring path(field_view(parameters.SWREPPATH));
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  copy_bounded(parameters.SWREPPATH, std::wstring_view(path));
  return true;
}

std::vector<std::wstring> ServiceSubnetsForInit() {
  std::vector<std::wstring> subnets = CopySubnetList();
  if (subnets.size() > kMaxInitSubnets) subnets.resize(kMaxInitSubnets);
  for (std::wstring& subnet : subnets) {
    if (subnet.size() > kMaxInitSubnetChars) subnet.resize(kMaxInitSubnetChars);
  }
  return subnets;
}

std::vector<std::wstring> AddressLineTexts(const SubnetList& lines) {
  std::vector<std::wstring> texts;
  for (const AddressLine& line : lines) texts.emplace_back(field_view(line.text));
  return texts;
}

// The SUBNET texts of table SUBNET, at most 15 characters each.
std::vector<std::wstring> DatabaseSubnets(long db) {
  std::vector<std::wstring> subnets;
  for (SubnetRow& row : ReadSubnetRows(db)) subnets.push_back(std::move(row.subnet));
  return subnets;
}

// The ranges of ipranges.txt on the share; none when it cannot be read.
RangeList KnownRanges(const std::wstring& path) {
  const tolmira::fs::Result<std::string> content = tolmira::fs::read_file(path);
  if (!content) {
    // The read error is logged and the library then gets the database subnets with no ranges.
    LogError(L"Error reading %d reading file: %s", static_cast<int>(content.error()), path);
    return {};
  }
  return ParseRangeLines(*content);
}

}  // namespace

// Disabling caches false, so every later call without reread returns false at once without
// touching the registry.
bool CheckUseMGT(bool enable, bool reread) {
  if (!enable) {
    g_useMgtCached = true;
    g_useMgtValue = false;
    LogMessage(LogLevel::activity, L"MGT Turned Off");
    return false;
  }
  if (reread) {
    g_useMgtCached = false;
  } else if (g_useMgtCached) {
    return g_useMgtValue;
  }
  // When the value cannot be read the cache stays unset, so the next call reads again; the write
  // then creates it as 0.
  DWORD value = 0;
  if (ReadRegDword(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, config_names::kUseMgtValue,
                   value)) {
    g_useMgtValue = value != 0;
    g_useMgtCached = true;
  }
  WriteRegDword(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, config_names::kUseMgtValue,
                value);
  return g_useMgtValue;
}

bool WritePreInitFile(long db) {
  bool written = false;
  // True covers both a written file and one left alone because no MGT client exists.
  if (WriteMgtClientFile(db, MasterShareFile(kPreInitFile), written)) return true;
  LogMessage(LogLevel::activity, L"Unable To Open/Create MGT PreInit File - Check Master SWREP Share");
  return false;
}

bool RefreshParameters(long db) {
  // Each refresh reads UseMGT again, so a library switched off by an earlier failure is tried
  // again here.
  if (!CheckUseMGT(true, true)) return false;
  tag_PARAMETERINFO parameters{};
  if (!ReadInitParameters(db, parameters)) {
    LogError(L"Error reading param table: %s", DB_GetLastError());
    // Every failure below switches MGT off, so DiscoverClients_MGT returns early until the next
    // refresh.
    CheckUseMGT(false, false);
    return false;
  }
  try {
    RangeList ranges;
    SubnetList lines;
    const int read = ReadSelectedIPs(db, ranges, lines);
    std::vector<std::wstring> subnets;
    // Ranges from selectedips win over its subnet lines, which win over the service's own subnet
    // list; when ranges are chosen no subnets are passed.
    if (read > 0 && !ranges.empty()) {
      LogMessage(LogLevel::activity, L"Initializing MGT IP Range Count %d", static_cast<int>(ranges.size()));
    } else if (read > 0 && !lines.empty()) {
      LogMessage(LogLevel::activity, L"Initializing MGT With Subnet List");
      subnets = AddressLineTexts(lines);
    } else {
      subnets = ServiceSubnetsForInit();
      if (subnets.empty()) {
        LogMessage(LogLevel::activity, L"No Subnets Defined");
        CheckUseMGT(false, false);
        return false;
      }
      LogMessage(LogLevel::activity, L"Initializing MGT With Subnet List");
    }
    WideTextList subnetList(subnets);
    RangePointerList rangeList(ranges);
    InitStructW init = ToInitStruct(parameters);
    ErrorStructW err{};
    const int result = MGTInit(&init, subnetList.get(), rangeList.get(), &err);
    // Runs whatever MGTInit returned, so ipranges.txt and table SUBNET are handed over even before
    // a failed init is reported.
    SetKnownNetworks(db);
    if (InitFailed(result)) {
      LogMessage(LogLevel::activity, L"Unable to initialize MGT in RefreshParameters(), error: %d; %s", err.code,
                 field_view(err.text));
      CheckUseMGT(false, false);
      return false;
    }
    LogMessage(LogLevel::activity, L"Initialized MGT");
    return true;
  } catch (const std::exception&) {
    LogMessage(LogLevel::always, L"MGT Not Initialized - Check MGT/SNMP Service State");
    CheckUseMGT(false, false);
    return false;
  }
}

bool SetKnownNetworks(long db) {
  const std::wstring path = MasterShareFile(kIPRangesFile);
  // An empty path means the master share is unknown, and nothing is handed to the library.
  if (path.empty()) {
    LogMessage(LogLevel::activity, L"Master Share Not Set");
    return false;
  }
  RangePointerList ranges(KnownRanges(path));
  WideTextList subnets(DatabaseSubnets(db));
  // 1 from the library is the only success.
  return MGTSetKnownNetworks(subnets.get(), ranges.get()) == 1;
}

int DiscoverOnClientSubnet(long db, const wchar_t* mac) {
  tag_PARAMETERINFO parameters{};
  // The same parameters as RefreshParameters, with the trailing backslash removed.
  if (!ReadInitParameters(db, parameters)) {
    LogError(L"Error reading param table: %s", DB_GetLastError());
    return 0;
  }
  try {
    tag_CLIENTINFO client{};
    // client starts zeroed; its SUBNET alone becomes the list that MGTInit gets.
    DB_GetClientInfo(db, mac, &client);
    WideTextList subnets(std::vector<std::wstring>{std::wstring(field_view(client.SUBNET))});
    InitStructW init = ToInitStruct(parameters);
    ErrorStructW err{};
    // No ranges are passed, so the broadcast that follows covers only the client's subnet.
    const int init_result = MGTInit(&init, subnets.get(), nullptr, &err);
    if (InitFailed(init_result)) {
      LogMessage(LogLevel::activity, L"Unable to initialize MGT in DiscoverOnClientSubnet(), error: %d; %s", err.code,
                 field_view(err.text));
      return init_result;
    }
    LogMessage(LogLevel::activity, L"DiscoverOnClientSubnet() - Initialized MGT");
    wchar_t parameter[] = L"BROADCAST";
    CommandStructW command{};
    copy_bounded(command.code, L"DS");
    copy_bounded(command.delimiter, L"\"");
    command.params = parameter;
    err = {};
    const int result = ProcCommand(L"", &command, &err);
    if (result == 1) {
      LogMessage(LogLevel::activity, L"DiscoverOnClientSubnet() - DiscoverStarted");
    } else {
      LogMessage(LogLevel::activity, L"DiscoverOnClientSubnet() - unable to discover, error: %d; %s", err.code,
                 field_view(err.text));
    }
    // The caller sees 1 after a started broadcast, the failing MGTInit result, or 0 when the
    // parameters or an exception stopped it.
    return result;
  } catch (const std::exception&) {
    LogMessage(LogLevel::always, L"MGT Not Initialized - Check MGT/SNMP Service State");
    return 0;
  }
}
