#pragma once
// What Holdvane tells the server about its terminal: the MAC of the first
// network adapter and the vendor id.

#include <cstdint>
#include <string>

#include "protocol/agent/agent_packet.h"

// The permanent address of the adapter that the registry names as the first
// network card (value "ServiceName" under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards\1"): zero bytes
// when no adapter is named or its address cannot be read. `error` receives
// the system's text when the named adapter cannot be queried.
AgentMac TerminalMac(std::string& error);

// The value "VendorID" (a decimal text) under HKEY_LOCAL_MACHINE
// "Software\Tolmira"; 0 when it cannot be read.
std::int32_t TerminalVendorId();
