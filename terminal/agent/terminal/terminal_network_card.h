#pragma once
// The terminal's first network card, as a terminal of the Windows family
// names it in its registry: the value "ServiceName" under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards\1" names the
// adapter whose hardware address programs on the terminal read as its MAC
// (the end-pause program reports it to the server). The agent's card is the
// interface of this machine that carries the agent's MAC, as a terminal's
// card carries the terminal's (scripts/agent-netns.sh gives a namespace's
// adapter that address); where no interface carries it, the terminal names
// no card.

#include <string>

#include "platform/base/win_types.h"
#include "protocol/agent/agent_packet.h"

inline constexpr const wchar_t* kFirstNetworkCardKey =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1";

// The name of the first interface whose hardware address is `mac`; empty
// when none carries it.
std::string InterfaceWithMac(const AgentMac& mac);

// Names the interface that carries `mac` as the first card, or removes the
// name when none carries it. Written at every start: the interfaces are
// those of the machine the agent runs on now.
LONG WriteFirstNetworkCard(const AgentMac& mac);
