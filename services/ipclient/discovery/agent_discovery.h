#pragma once
// Finding agent terminals by UDP broadcast. One discovery object per
// process: a socket that receives the agents' answers (UDP port 44956) with
// its own thread, an unbound socket that sends the requests (to UDP port
// 44957 of each broadcast address) and the Wake-on-LAN packets, and the
// target list of the terminals that answered (target_list.h).
//
// A broadcast list is a null-terminated array of wide dotted addresses (the
// service's subnet broadcasts); a null pointer counts as an empty list.

#include <chrono>
#include <cstdint>
#include <functional>
#include "platform/base/export.h"

// Results of the searches when the server's own address is not known. They
// look like addresses: callers test for them before taking a result as one.
inline constexpr std::uint32_t PIVO_DISCOVER_NO_LOCAL_ADDRESS = 3;
inline constexpr std::uint32_t PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS = 1;

// Empties the target list and broadcasts the general request three times,
// one second apart; the answers fill the list while the caller waits.
// 0; PIVO_DISCOVER_NO_LOCAL_ADDRESS when the server's own address is not known.
TOLMIRA_API int PivoDiscover(const wchar_t* const* broadcasts);

// The IPv4 address (host order) of the terminal with this MAC (12 hexadecimal
// digits) or name, compared without regard to case: taken from the target
// list when it is there, otherwise searched by broadcast in up to 4 rounds of
// about 20 seconds each. 0 when not found; PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS
// (by MAC) or PIVO_DISCOVER_NO_LOCAL_ADDRESS (by name) when the server's own
// address is not known. Searches run one after the other; while discovery
// is not running (before Brantock, after SignalPivoExit) no broadcast is
// sent and nothing is found beyond the target list.
TOLMIRA_API std::uint32_t PivoDiscoverByMac(const wchar_t* mac, const wchar_t* const* broadcasts);
std::uint32_t PivoDiscoverByName(const wchar_t* name, const wchar_t* const* broadcasts);

// The search by MAC of a caller that connects to what it finds. `reach` is
// called with the address found (not with 0 or
// PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS). When the target list gave an
// address that `reach` cannot reach, the terminal has left it: the entry is
// dropped and the search made once more, now by broadcast, so that a
// terminal that moved since it was listed is found where it is. A listed
// address that answers costs no datagram.
struct ReachedByMac {
  std::uint32_t address = 0;  // the last answer of PivoDiscoverByMac
  bool reached = false;       // `reach` succeeded on it
};
TOLMIRA_API ReachedByMac DiscoverAndReachByMac(const wchar_t* mac, const wchar_t* const* broadcasts,
                                               const std::function<bool(std::uint32_t)>& reach);

// Start and stop of the discovery object (called by Brantock and
// SignalPivoExit). Start returns false, with both sockets closed, when a
// socket cannot be made or bound. Stop ends the receive thread, empties the
// target list and closes the sockets; it may be called when not started.
bool StartAgentDiscovery();
void StopAgentDiscovery();

// UDP ports of discovery: the agents listen on 44957 and answer to 44956.
// Tests set other ports before StartAgentDiscovery (a reply port of 0 takes
// any free port; DiscoveryReplyPort gives the bound one while running).
inline constexpr std::uint16_t kDiscoveryRequestPort = 44957;
inline constexpr std::uint16_t kDiscoveryReplyPort = 44956;
void SetDiscoveryPorts(std::uint16_t requestPort, std::uint16_t replyPort);
std::uint16_t DiscoveryReplyPort();

// Replies that could not be read since the process started (each is logged
// and dropped).
std::uint64_t DiscoveryMalformedReplies();

// The address that the requests name as the server's (host order), instead
// of the machine's own; 0 returns to the machine's own. For tests.
void SetDiscoveryLocalAddressOverride(std::uint32_t address);

// The number and length of the broadcast rounds of a search by MAC or name,
// and a setter so that a test of a terminal that is off does not wait
// minutes for it.
inline constexpr int kDiscoverySearchRounds = 4;
inline constexpr std::chrono::milliseconds kDiscoverySearchRoundWait{20000};
void SetDiscoverySearchRounds(int rounds, std::chrono::milliseconds roundWait);
