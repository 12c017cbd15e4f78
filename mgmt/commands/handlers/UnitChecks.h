#pragma once
// What a command makes sure of before it touches a terminal: that the
// address it has belongs to the terminal, that the terminal is on, and,
// when it is not, that it woke up. Each routine takes the unit, the
// parameters the command fetched from the service and the caller's error
// record, and returns 1 or 0 (err then says why).
#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"

// The model whose OIDs the checks use.
inline constexpr const char* kCheckModel = "KLX4100";

// The management codes of the checks (type 1).
enum UnitCheckCode : int {
  kMgtMacMismatch = 4005,     // the terminal at the address reports another MAC
  kMgtMacQueryFailed = 4006,  // the MAC query failed
  kMgtNoSnmpAnswer = 4007,    // the terminal pings but does not answer SNMP
};
// The ping's code when no reply came.
inline constexpr int kMgtPingNoReply = 4011;

// 1 when the terminal at the unit's address reports the unit's MAC.
int ValidateMACIP(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);

// 1 when the terminal answers SNMP. One that answers nothing at all is
// woken when tryWOL is not 0: then 1 once it started and the service knows
// its address (the unit holds it).
int ValidateAwake(MacIpEntry* unit, InitStruct* init, int tryWOL, ErrorStruct* err);

// 1 when the terminal answers a ping at its known address and reports the
// unit's MAC there; failing that, with tryWOL not 0, the result of TryWOL.
int ValidateAwakeWOL(MacIpEntry* unit, InitStruct* init, int tryWOL, ErrorStruct* err);

// 1 when the unit's address is known, checked and the terminal is on,
// woken when needed; the unit then holds the current address.
int EnsureUnitReady(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);

// Wakes the terminal over the known networks MGT.INI [Misc] WOLRetry times
// (default 2), waiting [Misc] WOLTimeout seconds (default 300) for a start
// trap after each packet: 1 when any attempt saw one. Every attempt runs;
// the first failed wake-up packet ends it at once.
int TryWOL(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);
