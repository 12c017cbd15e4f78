// The DiscoverClients action and its two agent passes.
#include "services/comms/realtime/DiscoveryPass.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/discovery_command.h"
#include "common/registry_access.h"
#include "common/service_config_names.h"
#include "common/waits.h"
#include "platform/net/socket/tcp.h"
#include "platform/net/winsock_errors.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/host_address.h"
#include "services/common/service_log.h"
#include "services/comms/realtime/ClientInfo.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/mgt/MgtGlue.h"
#include "services/comms/mgt/WideTextList.h"
#include "services/dbif/Vosk.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/discovery/target_list.h"

using tolmira::text::field_view;

namespace {

// Connect timeout of the range walk, used when the parameter table's IPWALKTIMEOUT is zero or
// negative.
constexpr DWORD kDefaultWalkTimeoutMs = 2000;
// Wait between the broadcast and the query for answers, used when the DiscoverPeriod registry
// value cannot be read.
constexpr DWORD kDefaultDiscoverPeriodSeconds = 5;
constexpr const wchar_t* kDiscoverPeriodValue = L"DiscoverPeriod";
// Width of one MAC in the known-MAC list and in every FindMacInList comparison; MacBytes pads or
// cuts each target's MAC text to it.
constexpr std::size_t kMacBytes = 12;

// A failure of a pass, with the text that its frame logs.
struct PassFailure {
  std::wstring text;
};

// The address of a dotted text, in host order.
std::uint32_t HostOrderAddress(std::wstring_view text) {
  in_addr address{};
  if (inet_pton(AF_INET, tolmira::text::narrow(text).c_str(), &address) != 1) {
    // A text that is not a dotted IPv4 address ends the whole walk, not just its range, because
    // the failure reaches IPRangeWalk's handler.
    throw PassFailure{L"Invalid address " + std::wstring(text)};
  }
  // Host order lets IPRangeWalk step from one address to the next by adding one.
  return ntohl(address.s_addr);
}

// Ends an open connection: no more sending, whatever arrived is read, closed.
void EndConnection(tolmira::net::Socket& socket) {
  // Returning at once on an invalid socket lets WalkAddress and IPRangeWalk call this whether or
  // not a probe socket is open.
  if (!socket.valid()) return;
  socket.shutdown_send();
  tolmira::net::discard_pending(socket);
  socket.close();
}

// Probes one address. The caller owns the socket, so IPRangeWalk can close the last one even when
// a failure ends the walk. A successful connect only shows that something listens on the agent
// port. The probe is then ended, and CollectClientInfo is given just the address, with fromStored
// false.
void WalkAddress(long db, std::uint32_t address, DWORD timeoutMs, tolmira::net::Socket& socket) {
  const std::wstring text = IPToText(address);
  // IsLocalAddress takes network order, hence htonl; the service's own addresses are never probed.
  if (IsLocalAddress(htonl(address))) {
    LogMessage(LogLevel::activity, L"Address is local to Tolmira Service: %s", text);
    return;
  }
  // The previous probe's socket is ended before it is replaced.
  EndConnection(socket);
  socket = tolmira::net::make_tcp_socket();
  if (!socket.valid()) throw PassFailure{L"Unable To Create Socket - Resource Error"};
  LogMessage(LogLevel::activity, L"Attempting IP Connect On: %s", text);
  const tolmira::net::IoResult connected = tolmira::net::connect_tcp(
      socket, address, GetAgentPort(), tolmira::net::Milliseconds(timeoutMs), nullptr);
  // A socket error and a timeout are logged differently, but both just move the walk on to the
  // next address.
  if (connected.status == tolmira::net::IoStatus::error) {
    LogMessage(LogLevel::activity, L"No Connect - Sock: %d", tolmira::net::winsock_error(connected.error));
    return;
  }
  if (!connected.ok()) {
    LogMessage(LogLevel::activity, L"Client Not Found - Timeout Reached On IP: %s", text);
    return;
  }
  EndConnection(socket);
  st_items item{};
  item.address = address;
  // The collection's result is not checked, so a terminal that cannot be collected does not stop
  // the walk.
  CollectClientInfo(db, item, false);
}

// The known MACs of table CLIENTS, 12 bytes each in ascending order.
std::vector<char> KnownMacs(long db, int& count) {
  // On an empty table or a failed read, count is 0, so callers treat every MAC as unknown; they
  // test count > 0 before searching.
  count = DB_NumOfClients(db);
  if (count <= 0) {
    count = 0;
    return {};
  }
  std::vector<char> macs(static_cast<std::size_t>(count) * kMacBytes, '\0');
  if (DB_GetAllMACS(db, macs.data(), macs.size()) < 0) count = 0;
  return macs;
}

// The 12 bytes of a target's MAC text.
std::string MacBytes(const st_items& item) {
  std::string mac = tolmira::text::narrow(field_view(item.MAC));
  // resize cuts a longer text and pads a shorter one with zero bytes (a 10-character text gets
  // two), so the 12-byte memcmp stays inside the string.
  mac.resize(kMacBytes, '\0');
  return mac;
}

// The clients the database does not know yet, written together: a few
// hundred to a transaction rather than a commit each.
void AddNewClients(long db, const std::vector<st_items>& items, const std::vector<char>& known, int knownCount) {
  std::vector<tag_CLIENTINFO> clients;
  for (const st_items& item : items) {
    // A target whose MAC is already known is skipped; with no known list every target gets a row.
    if (knownCount > 0 && FindMacInList(MacBytes(item).c_str(), known.data(), knownCount) == 0) continue;
    tag_CLIENTINFO& client = clients.emplace_back();
    tolmira::text::copy_bounded(client.CLMACADD, field_view(item.MAC));
    tolmira::text::copy_bounded(client.CLNAME, field_view(item.name));
    tolmira::text::copy_bounded(client.IPADDR, std::wstring_view(IPToText(item.address)));
  }
  std::vector<std::wstring> refusals;
  // The whole batch is written in one call; each non-empty refusal text is logged on its own.
  DB_SetClientInfoList(db, clients, 1, refusals);
  for (const std::wstring& refusal : refusals) {
    if (!refusal.empty()) LogMessage(LogLevel::always, L"SetClientInfo() failed: %s", refusal);
  }
}

void BroadcastPass(long db, bool newOnly, const SubnetList& lines) {
  std::vector<std::wstring> broadcast;
  // Address lines from selectedips.txt take precedence. Without them, a copy of the service's
  // subnet list is broadcast, taken through CopySubnetList under its lock.
  for (const AddressLine& line : lines) broadcast.emplace_back(field_view(line.text));
  if (broadcast.empty()) broadcast = CopySubnetList();
  // The list must stay alive while PivoDiscover uses its array.
  WideTextList broadcastList(broadcast);
  PivoDiscover(broadcastList.get());

  int knownCount = 0;
  // Known MACs are read before anything from this pass is added, so AddNewClients and the newOnly
  // test both compare against the same earlier state.
  const std::vector<char> known = KnownMacs(db, knownCount);

  DWORD seconds = kDefaultDiscoverPeriodSeconds;
  // A failed read may have changed seconds, so the default is set again.
  if (!ReadRegDword(tolmira::registry::HKEY_LOCAL_MACHINE, L"Software\\Tolmira", kDiscoverPeriodValue, seconds)) {
    seconds = kDefaultDiscoverPeriodSeconds;
  }
  AbortableSleep(seconds * 1000);

  int count = 0;
  PivoQueryTargets(&count);
  LogMessage(LogLevel::activity, L"%d NON-MGT Clients Discovered Using UDP Broadcast", count);
  // Zero answers end the pass through the failure path; DiscoverAgentsByBroadcast logs the text.
  if (count <= 0) throw PassFailure{L"No Clients Discovered"};
  std::vector<st_items> items(static_cast<std::size_t>(count));
  long copied = 0;
  PivoGetAll(items.data(), &copied);
  // Only entries reported as copied are kept, and never more than were allocated: count 5 with
  // copied 3 leaves 3 items.
  items.resize(static_cast<std::size_t>(std::min<long>(copied, count)));

  // Basic rows (MAC, name, address) for unknown targets are written first only when the action is
  // not newOnly.
  if (!newOnly) AddNewClients(db, items, known, knownCount);
  int fresh = 0;
  const int total = static_cast<int>(items.size());
  for (int i = 1; i <= total; ++i) {
    const st_items& item = items[static_cast<std::size_t>(i - 1)];
    // With newOnly, a target whose MAC is known is passed over. With newOnly but no known MACs,
    // every target is collected.
    const bool pass = newOnly && knownCount > 0 && FindMacInList(MacBytes(item).c_str(), known.data(), knownCount) == 0;
    if (!pass) {
      // fresh counts the targets collected; it is only logged in the newOnly case with a known
      // list.
      ++fresh;
      LogMessage(LogLevel::activity, L"Agent Discovery: client %d of %d, Pulling client info. for mac %s", i, total,
                 field_view(item.MAC));
      if (CollectClientInfo(db, item, false) == kClientInfoCollected) {
        LogMessage(LogLevel::activity, L"Discovery for mac %s complete", field_view(item.MAC));
      }
    }
    // The stop flag is tested after each target, so a shutdown waits for at most one collection.
    if (IsRealTimeStopped()) {
      LogMessage(LogLevel::activity, L"Received shutdown message during Agent Discovery Stage 2. Stopping.");
      break;
    }
  }
  if (newOnly && knownCount > 0) LogMessage(LogLevel::activity, L"%d New Clients Discovered", fresh);
}

}  // namespace

void IPRangeWalk(long db, const RangeList& ranges) {
  tolmira::net::Socket socket;
  try {
    if (ranges.empty()) throw PassFailure{L"IP Range Selected - No Ranges Found"};
    tag_PARAMETERINFO parameters{};
    if (!DB_GetParameter(db, &parameters)) throw PassFailure{L"Error reading param table"};
    // IPWALKTIMEOUT is taken as milliseconds; zero or less falls back to 2000.
    const DWORD timeoutMs =
        parameters.IPWALKTIMEOUT > 0 ? static_cast<DWORD>(parameters.IPWALKTIMEOUT) : kDefaultWalkTimeoutMs;
    for (const IPRangeW& range : ranges) {
      LogMessage(LogLevel::activity, L"Range Walking Starting IP: %s", field_view(range.begin));
      LogMessage(LogLevel::activity, L"Range Walking Ending IP: %s", field_view(range.end));
      const std::uint32_t start = HostOrderAddress(field_view(range.begin));
      const std::uint32_t end = HostOrderAddress(field_view(range.end));
      const std::uint64_t first = std::min(start, end);
      const std::uint64_t last = std::max(start, end);
      for (std::uint64_t address = first; address <= last; ++address) {
        WalkAddress(db, static_cast<std::uint32_t>(address), timeoutMs, socket);
      }
    }
  } catch (const PassFailure& failure) {
    LogMessage(LogLevel::activity, L"Exception In IPRangeWalk %s", failure.text);
  } catch (const std::exception&) {
    LogMessage(LogLevel::activity, L"Unhandled Exception In IPRangeWalk");
  }
  // This runs after both handlers, so the last probe socket is closed whatever ended the walk.
  EndConnection(socket);
}

void DiscoverAgentsByBroadcast(long db, bool newOnly, const SubnetList& lines) {
  try {
    // Failures are logged here and not passed on, so DiscoverClients still goes on to the second
    // management-library call.
    BroadcastPass(db, newOnly, lines);
  } catch (const PassFailure& failure) {
    LogMessage(LogLevel::activity, L"%s", failure.text);
  } catch (const std::exception&) {
    LogMessage(LogLevel::activity, L"Unspecified Exception in DiscoverClients");
  }
}

// A binary search over 12-byte records that relies on the list being in ascending byte order; a
// count of 0 or less gives 1 at once. Example with three MACs, searching for the third: middle 1
// compares greater, low becomes 2, middle 2 matches, and 0 is returned.
int FindMacInList(const char* mac, const char* list, int count) {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int order = std::memcmp(mac, list + static_cast<std::size_t>(middle) * kMacBytes, kMacBytes);
    if (order == 0) return 0;
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return 1;
}

void DiscoverClients(long db, const wchar_t* arg1, const wchar_t* arg2) {
  const std::wstring_view first(arg1 != nullptr ? arg1 : L"");
  const std::wstring_view second(arg2 != nullptr ? arg2 : L"");
  // ARG1 alone decides whether only new clients are collected.
  const bool newOnly = DiscoversNewClientsOnly(first);
  try {
    SetKnownNetworks(db);
    RefreshParameters(db);
    // The management-library discovery runs before and after the agent pass, with its last
    // argument true first and false second.
    DiscoverClients_MGT(db, arg2, newOnly, true);
    RangeList ranges;
    SubnetList lines;
    // Only one of the two lists is filled, by the form of selectedips.txt; the other stays empty.
    ReadSelectedIPs(db, ranges, lines);
    // ARG2 beginning with 1 picks the broadcast. Anything else, empty included, picks the range
    // walk, which logs and returns at once when the file gave no ranges.
    if (!second.empty() && second.front() == L'1') {
      DiscoverAgentsByBroadcast(db, newOnly, lines);
    } else {
      IPRangeWalk(db, ranges);
    }
    DiscoverClients_MGT(db, arg2, newOnly, false);
    SetPauseState(SCRIPTS_RUNNING);
    tag_PARAMETERINFO parameters{};
    // Reconciliation runs only when the parameters were read and DEFIMAGE is 1.
    if (DB_GetParameter(db, &parameters) && parameters.DEFIMAGE == 1) {
      if (DB_ReconcileClients(db)) {
        LogMessage(LogLevel::activity, L"Client/Package reconciliation succeeded.");
      } else {
        LogMessage(LogLevel::activity, L"Client/Package reconciliation failed: %s", DB_GetLastError());
      }
    }
  } catch (const std::exception&) {
    // The action ends here; what ran before stays done.
  }
}
