// The management library's discovery for the DiscoverClients action, and the
// client information of one MGT terminal.
#include <string>
#include <chrono>
#include <vector>

#include "common/registry_access.h"
#include "common/service_config_names.h"
#include "common/waits.h"
#include "platform/fs/files/file_ops.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/host_address.h"
#include "services/common/service_log.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/MasterShareFiles.h"
#include "services/comms/mgt/DiscoveryPoll.h"
#include "services/comms/mgt/MgtGlue.h"
#include "services/comms/mgt/ServiceMgtRecords.h"
#include "services/dbif/Vosk.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

namespace {

// Registry value under the service root key; when it is nonzero StartMgtDiscovery sends "DX ON"
// once and sets it back to 0, so each setting affects a single start.
constexpr const wchar_t* kMgtLogValue = L"MGTLOG";

// The vendors whose terminals the discovery admits: every OEM id that the
// management library knows (0 to 11, and 99 for generic units).
constexpr std::int32_t kAdmittedVendors[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99};
// The vendor id given to a terminal whose vendor is unknown: the generic one.
constexpr std::int32_t kDefaultVendorId = 99;
// The vendor whose platforms are stored as platform codes.
constexpr std::int32_t kPlatformCodeVendor = 6;

// GetDiscoveryInfo results.
constexpr int kFound = 1;
// kBusy makes the poll wait, kDone is the last answer and may still carry one client record, and
// kPartlyFound carries a record that is stored like kFound.
constexpr int kBusy = 2;
constexpr int kDone = 3;
constexpr int kPartlyFound = 5;

// How long a collection of the library's discovery, and the search for one
// terminal, may take before the service gives up waiting for the library.
constexpr std::chrono::minutes kCollectLimit(10);
constexpr std::chrono::minutes kSearchLimit(2);

// Marks the retry of GetMgtClientInfo, so that it cannot retry again.
bool g_clientInfoRetry = false;

struct PlatformCode {
  const wchar_t* platform;
  const wchar_t* code;
};
// Matched case-insensitively by PlatformCodeOf; any other platform of vendor 6 is stored as "NA".
constexpr PlatformCode kPlatformCodes[] = {{L"OZU", L"K4000"}, {L"KORRIN", L"K4040"}, {L"UTC", L"K40"}};

std::wstring_view PlatformCodeOf(std::wstring_view platform) {
  for (const PlatformCode& entry : kPlatformCodes) {
    if (tolmira::text::iequals(platform, entry.platform)) return entry.code;
  }
  return L"NA";
}

// The double quote is the delimiter, so "RANGEWALK\"NOFLUSH" reaches the library as two
// parameters; parameters is only pointed to, so the caller's buffer must outlive the ProcCommand
// call.
CommandStructW DiscoveryCommand(const wchar_t* code, wchar_t* parameters) {
  CommandStructW command{};
  copy_bounded(command.code, std::wstring_view(code));
  copy_bounded(command.delimiter, L"\"");
  command.params = parameters;
  return command;
}

bool HasMac(const tag_CLIENTINFOW& record) { return record.CLMACADD[0] != L'\0'; }

void StartMgtDiscovery(long db, const wchar_t* arg2, bool newOnly) {
  // Any earlier exclusion file is removed first, so without newOnly the discovery starts with
  // none, and with newOnly it holds just the clients written now.
  const std::wstring exclusion = MasterShareFile(kExclusionFile);
  if (!exclusion.empty()) tolmira::fs::delete_file(exclusion);
  if (newOnly) {
    bool written = false;
    // When the file cannot be written the start stops here and no DS command is sent.
    if (!WriteMgtClientFile(db, exclusion, written)) {
      LogMessage(LogLevel::activity, L"Unable To Create Exclusion File %s", exclusion);
      return;
    }
  }
  ErrorStructW err{};
  DWORD mgtLog = 0;
  if (ReadRegDword(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kMgtLogValue, mgtLog) &&
      mgtLog != 0) {
    wchar_t on[] = L"ON";
    CommandStructW command = DiscoveryCommand(L"DX", on);
    ProcCommand(L"", &command, &err);
    LogMessage(LogLevel::activity, L"DX ON Sent To MGT - MGT Return: %d", err.code);
    WriteRegDword(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kMgtLogValue, 0);
  }
  // A null arg2, or one not starting with '0', broadcasts.
  const bool rangeWalk = arg2 != nullptr && arg2[0] == L'0';
  std::wstring parameters = std::wstring(rangeWalk ? L"RANGEWALK" : L"BROADCAST") + L"\"NOFLUSH";
  std::vector<wchar_t> buffer(parameters.begin(), parameters.end());
  buffer.push_back(L'\0');
  CommandStructW command = DiscoveryCommand(L"DS", buffer.data());
  // Cleared so that an error left by the DX command is not read as the DS answer.
  err = {};
  if (ProcCommand(L"", &command, &err) == 1) {
    LogMessage(LogLevel::activity, L"DS Command Sent Successfully To MGT");
  } else {
    LogMessage(LogLevel::activity, L"Failure To Send DS Command %s", parameters);
  }
}

// Logs why a poll of the library's discovery ended early.
void LogPollEnd(PollEnd end, const wchar_t* what) {
  if (end == PollEnd::Stopped) LogMessage(LogLevel::activity, L"%s ended: the service stops", what);
  if (end == PollEnd::OutOfTime) LogMessage(LogLevel::activity, L"%s ended: the library was still busy", what);
}

void CollectMgtDiscovery(long db) {
  std::vector<std::int32_t> vendors(std::begin(kAdmittedVendors), std::end(kAdmittedVendors));
  DiscoveryFilter filter{vendors.data(), static_cast<std::int32_t>(vendors.size())};
  WideTextList systems(std::vector<std::wstring>{L"CE", L"NT", L"ZQ"});
  int found = 0;
  // Answers are taken in turn: a found client is stored and the next is asked for at once, busy
  // waits 125 ms, and done or any error ends it, all within ten minutes or until the service
  // stops.
  const PollEnd end = PollDiscovery(
      [&] {
        tag_CLIENTINFOW record{};
        ErrorStructW err{};
        const int result = GetDiscoveryInfo(&record, &filter, systems.get(), &err);
        if (result == kFound || result == kPartlyFound) {
          LogMessage(LogLevel::activity, L"Found MGT Client MAC:%s IP:%s", field_view(record.CLMACADD), field_view(record.IPADDR));
          tag_CLIENTINFO client = FromLibraryClient(record);
          UpdateMgtClient(db, client);
          // Counts only kFound and kPartlyFound answers; a client arriving with kDone is stored
          // but not counted.
          ++found;
          return PollStep::Next;
        }
        if (result == kBusy) {
          LogMessage(LogLevel::debug, L"MGT Discovery Reporting Busy");
          return PollStep::Wait;
        }
        if (result == kDone) {
          // A kDone answer without a MAC holds no client and only ends the poll.
          if (HasMac(record)) {
            LogMessage(LogLevel::activity, L"DiscoveryDone - MGT Client MAC:%s IP:%s", field_view(record.CLMACADD),
                       field_view(record.IPADDR));
            tag_CLIENTINFO client = FromLibraryClient(record);
            UpdateMgtClient(db, client);
          }
          LogMessage(LogLevel::activity, L"MGT Discovery complete");
        } else {
          LogMessage(LogLevel::activity, L"DiscoverClients_MGT error; type %d : code %d : %s", err.type, err.code, field_view(err.text));
        }
        return PollStep::End;
      },
      {IsRealTimeStopped, kCollectLimit, std::chrono::milliseconds(125)});
  LogPollEnd(end, L"MGT Discovery");
  LogMessage(LogLevel::activity, L"%d MGT Clients Found", found);
}

// The single-terminal search after a first failure: a discovery on the
// client's subnet, then the answers for this MAC.
bool SearchOnClientSubnet(long db, const wchar_t* mac, DiscoveryFilter& filter, WideTextList& list) {
  // Calls MGTInit again with just the client's stored subnet and starts a broadcast on it; the
  // five-second pause comes before the first answer is asked for.
  DiscoverOnClientSubnet(db, mac);
  AbortableSleep(5000);
  bool stored = false;
  const PollEnd end = PollDiscovery(
      [&] {
        tag_CLIENTINFOW record{};
        ErrorStructW err{};
        const int result = GetDiscoveryInfo(&record, &filter, list.get(), &err);
        const bool thisClient = tolmira::text::iequals(field_view(record.CLMACADD), mac);
        // Other terminals on the subnet are passed over; the search ends at this MAC's kFound or
        // kDone, which is stored, or at kDone for another MAC or any other result, which stores
        // nothing.
        if (result == kFound && !thisClient) return PollStep::Next;
        if (result == kBusy) return PollStep::Wait;
        if ((result == kFound || result == kDone) && thisClient) {
          tag_CLIENTINFO client = FromLibraryClient(record);
          UpdateMgtClient(db, client);
          stored = true;
        }
        return PollStep::End;
      },
      {IsRealTimeStopped, kSearchLimit, std::chrono::milliseconds(500)});
  LogPollEnd(end, L"MGT Client Search");
  return stored;
}

}  // namespace

void DiscoverClients_MGT(long db, const wchar_t* arg2, bool newOnly, bool start) {
  if (!CheckUseMGT(true, false)) return;
  if (start) {
    // The two calls form a pair: a start call launches the library's discovery and returns, and a
    // later call with start false gathers its answers.
    StartMgtDiscovery(db, arg2, newOnly);
  } else {
    CollectMgtDiscovery(db);
  }
}

// record is changed in place, so the caller sees the subnet, vendor and platform as they were
// stored.
bool UpdateMgtClient(long db, tag_CLIENTINFO& record) {
  std::wstring subnet;
  // When GetBroadcastAddress fails, the record's own SUBNET is kept.
  if (GetBroadcastAddress(field_view(record.IPADDR), field_view(record.SUBNETMASK), subnet)) {
    copy_bounded(record.SUBNET, std::wstring_view(subnet));
  }
  if (record.CLIENTID < 0) {
    // A negative id marks an unknown vendor; it is stored as the generic 99.
    record.CLIENTID = kDefaultVendorId;
    LogMessage(LogLevel::activity, L"Setting Unkown Vendor to Vendor:%d", kDefaultVendorId);
  }
  if (record.CLIENTID == kPlatformCodeVendor) {
    // Vendor 6 platforms are stored as codes: "Korrin" becomes K4040, anything unlisted "NA".
    copy_bounded(record.PLATFORM, PlatformCodeOf(field_view(record.PLATFORM)));
  }
  if (!DB_SetClientInfo(db, &record, 0)) {
    LogMessage(LogLevel::activity, L"Failure Updating MGTClient: %s, DBError: %s", field_view(record.CLMACADD),
               DB_GetLastError());
    return false;
  }
  return true;
}

bool GetMgtClientInfo(long db, const wchar_t* mac, const wchar_t* ip) {
  // Single-unit mode with a list of MAC and IP asks the library about one terminal; both texts are
  // cut to 49 characters.
  std::int32_t single[] = {kSingleUnitMode};
  DiscoveryFilter filter{single, 1};
  std::wstring macText(mac != nullptr ? mac : L"");
  std::wstring ipText(ip != nullptr ? ip : L"");
  if (macText.size() > 49) macText.resize(49);
  if (ipText.size() > 49) ipText.resize(49);
  WideTextList list(std::vector<std::wstring>{macText, ipText});

  tag_CLIENTINFOW record{};
  ErrorStructW err{};
  const int result = GetDiscoveryInfo(&record, &filter, list.get(), &err);
  if (result == kFound || result == kDone || result == kPartlyFound) {
    // A success without a MAC is a miss, but it returns false without the subnet search.
    if (!HasMac(record)) {
      LogMessage(LogLevel::activity, L"Client Info Not Found - MGTRTN: %d;ErrString:%s", result, field_view(err.text));
      return false;
    }
    if (result == kPartlyFound) LogMessage(LogLevel::activity, L"Incomplete Data Returned: Updating DB");
    tag_CLIENTINFO client = FromLibraryClient(record);
    // True is returned once a MAC came back, even when storing the row fails; that failure is only
    // logged by UpdateMgtClient.
    if (UpdateMgtClient(db, client))
      LogMessage(LogLevel::activity, L"Client Info Succeeded For MAC %s", field_view(client.CLMACADD));
    return true;
  }
  LogMessage(LogLevel::activity, L"Client Info Failed MGT Err: %d %s", err.code, field_view(err.text));
  // After a failed query come the subnet search, then one repeat of the whole call with its own
  // query and subnet search; the flag makes the repeat's failure return false, so at most two
  // queries and two searches run, and it is cleared afterwards.
  if (SearchOnClientSubnet(db, macText.c_str(), filter, list)) return true;
  if (g_clientInfoRetry) return false;
  g_clientInfoRetry = true;
  const bool retried = GetMgtClientInfo(db, mac, ip);
  g_clientInfoRetry = false;
  return retried;
}
