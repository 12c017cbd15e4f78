/*
 * Finds agent terminals by broadcast. A general discovery empties the target list and lets the
 * receive thread refill it from the answers. A search by MAC or name looks in the list first, then
 * broadcasts rounds of requests and waits for the receive thread to report a found reply. Ports,
 * round settings and the local-address override are atomics that tests set, and each search reads
 * them when it runs. Searches by MAC or name hold the discovery object's request lock, so they run
 * one after the other.
 */
#include "services/ipclient/discovery/agent_discovery.h"

#include <atomic>
#include <chrono>
#include <string>

#include "platform/text/text.h"
#include "protocol/agent/discovery_datagram.h"
#include "services/ipclient/brantock_helpers.h"
#include "services/ipclient/discovery/discovery_object.h"
#include "services/ipclient/discovery/target_list.h"

namespace text = tolmira::text;
using std::chrono::milliseconds;

namespace {

// A general discovery sends three rounds, each followed by a one-second pause, so the call lasts
// about three seconds.
constexpr int kGeneralRounds = 3;
constexpr milliseconds kGeneralRoundWait{1000};
// A search reads these once when it starts, so a setter call takes effect from the next search.
std::atomic<int> g_searchRounds{kDiscoverySearchRounds};
std::atomic<milliseconds> g_searchRoundWait{kDiscoverySearchRoundWait};

std::atomic<std::uint16_t> g_requestPort{kDiscoveryRequestPort};
std::atomic<std::uint16_t> g_replyPort{kDiscoveryReplyPort};
// 0 means no override is set.
std::atomic<std::uint32_t> g_localOverride{0};

// A non-zero override wins. Otherwise the machine's own address is used, and 0 from it means
// unknown, which each caller turns into its no-local-address result.
std::uint32_t ServerAddress() {
  const std::uint32_t forced = g_localOverride;
  return forced != 0 ? forced : LocalDiscoveryAddress();
}

// Each request that DiscoveryRequests gives is encoded and sent to every broadcast address at the
// request port current at the time of sending.
void SendRequests(DiscoverySearch search, std::uint32_t server, const std::string& searchText,
                  const std::vector<std::uint32_t>& addresses) {
  for (const DISCOVERY_REQUEST& request : DiscoveryRequests(search, server, searchText)) {
    Discovery().SendToAll(EncodeDiscoveryRequest(request), addresses, g_requestPort);
  }
}

// The search by MAC or name: the target list first, then up to four
// broadcast rounds, each ending when an agent recognised the text.
// `fromList` tells whether the list gave the answer.
std::uint32_t Search(DiscoverySearch search, const wchar_t* wanted, const wchar_t* const* broadcasts,
                     std::uint32_t noLocalAddress, bool* fromList = nullptr) {
  const std::uint32_t server = ServerAddress();
  // An unknown server address returns the caller's sentinel (1 by MAC, 3 by name) before the lock
  // is taken or the found state is touched.
  if (server == 0) return noLocalAddress;
  DiscoveryObject& discovery = Discovery();
  // The lock is held through all the waits, so with the defaults a second search may wait up to 4
  // × 20 s = 80 s for the first.
  std::lock_guard<std::mutex> hold(discovery.RequestLock());
  // Clearing before anything else keeps a found address that was left by an earlier search or a
  // late reply from ending this search at once.
  discovery.ResetFound();
  if (wanted == nullptr) return 0;

  const std::uint32_t known =
      search == DiscoverySearch::byMac ? FindTargetAddressByMac(wanted) : FindTargetAddressByName(wanted);
  // This is set only once the list has been consulted. Earlier returns leave the caller's value.
  if (fromList != nullptr) *fromList = known != 0;
  if (known != 0) return known;

  const std::vector<std::uint32_t> addresses = BroadcastAddresses(broadcasts);
  if (addresses.empty() || !discovery.Running()) return 0;
  const std::string searchText = text::narrow(wanted);
  const int rounds = g_searchRounds;
  for (int round = 0; round < rounds; ++round) {
    SendRequests(search, server, searchText, addresses);
    if (const std::uint32_t found = discovery.WaitFound(g_searchRoundWait.load()); found != 0) return found;
    // A zero-length pause only tests whether a stop has come, and a stop ends the search with 0.
    if (!discovery.Pause(milliseconds(0))) return 0;
  }
  return 0;
}

}  // namespace

int PivoDiscover(const wchar_t* const* broadcasts) {
  const std::uint32_t server = ServerAddress();
  if (server == 0) return static_cast<int>(PIVO_DISCOVER_NO_LOCAL_ADDRESS);
  // Clearing first means the list afterwards holds the terminals that answered since this call
  // began.
  ClearTargetList();
  const std::vector<std::uint32_t> addresses = BroadcastAddresses(broadcasts);
  if (addresses.empty() || !Discovery().Running()) return 0;
  for (int round = 0; round < kGeneralRounds; ++round) {
    SendRequests(DiscoverySearch::all, server, std::string(), addresses);
    if (!Discovery().Pause(kGeneralRoundWait)) break;
  }
  return 0;
}

std::uint32_t PivoDiscoverByMac(const wchar_t* mac, const wchar_t* const* broadcasts) {
  return Search(DiscoverySearch::byMac, mac, broadcasts, PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS);
}

ReachedByMac DiscoverAndReachByMac(const wchar_t* mac, const wchar_t* const* broadcasts,
                                   const std::function<bool(std::uint32_t)>& reach) {
  bool fromList = false;
  std::uint32_t address =
      Search(DiscoverySearch::byMac, mac, broadcasts, PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS, &fromList);
  // Results 0 (not found) and 1 (own address unknown) are not addresses, so `reach` is never
  // called with them.
  if (address <= PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS) return {address, false};
  if (reach(address)) return {address, true};
  // The terminal has gone from the address it answered from: its entry
  // would answer every later search the same way, so the search asks anew.
  if (!fromList || !DropTargetAtAddress(mac, address)) return {address, false};
  // The new search looks in the list first, so a reply that listed the terminal again since the
  // drop can still answer it without a broadcast.
  address = PivoDiscoverByMac(mac, broadcasts);
  if (address <= PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS) return {address, false};
  return {address, reach(address)};
}

std::uint32_t PivoDiscoverByName(const wchar_t* name, const wchar_t* const* broadcasts) {
  return Search(DiscoverySearch::byName, name, broadcasts, PIVO_DISCOVER_NO_LOCAL_ADDRESS);
}

// The port is bound at start, so a later SetDiscoveryPorts changes the bound reply port only after
// a restart, while the request port applies from the next send.
bool StartAgentDiscovery() { return Discovery().Start(g_replyPort); }

void StopAgentDiscovery() { Discovery().Stop(); }

void SetDiscoveryPorts(std::uint16_t requestPort, std::uint16_t replyPort) {
  g_requestPort = requestPort;
  g_replyPort = replyPort;
}

std::uint16_t DiscoveryReplyPort() { return Discovery().ReplyPort(); }

std::uint64_t DiscoveryMalformedReplies() { return Discovery().MalformedReplies(); }

void SetDiscoveryLocalAddressOverride(std::uint32_t address) { g_localOverride = address; }

// With 0 or fewer rounds, a search that misses the list returns 0 without broadcasting.
void SetDiscoverySearchRounds(int rounds, std::chrono::milliseconds roundWait) {
  g_searchRounds = rounds;
  g_searchRoundWait = roundWait;
}
