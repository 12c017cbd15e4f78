/*
 * Wakes a terminal by sending magic packets through the discovery object's sender to every
 * broadcast address, in rounds, optionally searching for the terminal by MAC after each round.
 */
#include "services/ipclient/discovery/wake_on_lan.h"

#include <atomic>
#include <chrono>

#include "platform/text/text.h"
#include "protocol/agent/discovery_datagram.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/brantock.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/discovery/discovery_object.h"

namespace {

std::atomic<std::uint16_t> g_wakePort{kWakeOnLanPort};

// An address above 1 is a terminal's (1 means the own address is unknown).
constexpr std::uint32_t kFirstAddress = 2;

}  // namespace

int PivoWakeClient(const wchar_t* mac, const wchar_t* const* broadcasts, bool rediscover) {
  const std::vector<std::uint32_t> addresses = BroadcastAddresses(broadcasts);
  if (addresses.empty()) return PIVO_WAKE_NO_BROADCASTS;
  const GlobalTransferSettings settings = GetGlobalTransferSettings();
  // A null MAC becomes an empty string. When no packet can be built, the rounds still run, and
  // only the sends are skipped.
  const auto packet = WakeOnLanPacket(mac ? tolmira::text::narrow(mac) : std::string());
  // With 0 or fewer retries, no round runs and the result is PIVO_WAKE_SENT.
  for (long round = 1; round <= settings.wolRetries && !PivoExitSignalled(); ++round) {
    if (packet) Discovery().SendToAll(*packet, addresses, g_wakePort);
    // Without rediscovery the rounds follow each other with no delay.
    if (!rediscover) continue;
    if (PivoDiscoverByMac(mac, broadcasts) >= kFirstAddress) return PIVO_WAKE_FOUND;
    // A stop ends the delay and the rounds.
    if (!Discovery().Pause(std::chrono::seconds(settings.wolRetryDelay))) break;
  }
  return PIVO_WAKE_SENT;
}

void SetWakeOnLanPort(std::uint16_t port) { g_wakePort = port; }
