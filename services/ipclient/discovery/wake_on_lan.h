#pragma once
// Waking terminals with Wake-on-LAN magic packets, sent through the
// discovery object's sending socket to UDP port 16962 of each broadcast
// address.

#include <cstdint>
#include "platform/base/export.h"

// Results of PivoWakeClient.
inline constexpr int PIVO_WAKE_FOUND = 0;       // the terminal answered a rediscovery
inline constexpr int PIVO_WAKE_SENT = 1;        // every round was sent (not found)
inline constexpr int PIVO_WAKE_NO_BROADCASTS = 2;

// Sends one magic packet per broadcast address (none for a MAC that is not
// 12 characters long) in each of the Wake-on-LAN rounds (SetWOL_Retries)
// while the library's exit flag is not set. With `rediscover`, each round
// is followed by PivoDiscoverByMac, and a found terminal ends the call with
// PIVO_WAKE_FOUND; otherwise the retry delay (SetWOL_RetryDelay) follows.
// `broadcasts` as in agent_discovery.h.
TOLMIRA_API int PivoWakeClient(const wchar_t* mac, const wchar_t* const* broadcasts, bool rediscover);

// The UDP port of the magic packets: 16962, unless a test sets another.
inline constexpr std::uint16_t kWakeOnLanPort = 16962;
void SetWakeOnLanPort(std::uint16_t port);
