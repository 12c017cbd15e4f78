#pragma once
// The second terminal family, tagged "ZQ" (unit type RMV, model section
// ZR5500 of MGT.INI). Its terminals answer SNMP with a community of their
// own ([ZR5500] ZQGC, scrambled), identify themselves by their system object
// identifier, take a text message and a reboot through OIDs of their own,
// and send no reboot trap: the reboot is watched with pings.
//
// The management library's command handlers and discovery results and the
// management service's range walk all use these routines; the service
// builds this source into itself. Each routine takes the unit, the caller's
// parameters and error record, keeps nothing between calls and returns int.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"
#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "mgmt/termcfg/ClientInfoA.h"

inline constexpr std::string_view kZQModel = "ZR5500";

// 1 when the family is to be considered: [ZR5500] Enable is present and,
// when it begins with "1" or "On" (any case), ZQGC is present too.
int IsZQFamilyEnabled(InitStruct* init, ErrorStruct* err);

// The family's private copies: the first 27 fields of init with both
// communities replaced by the unscrambled ZQGC (no lists), and a copy of req
// whose model is "ZR5500". Either copy is skipped when its source or target
// is null. 1, or 0 when ZQGC is missing or is not a scrambled community.
int GetZQInitStruct(const InitStruct* init, InitStruct* initCopy, const SNMPRequest* req, SNMPRequest* reqCopy,
                    ErrorStruct* err);

// 1 when the terminal at the unit's address answers the family's community
// with the family's system object identifier ([SysObjID] ZR5500). A unit
// without an address or at a broadcast address is refused without touching
// the network.
int IsZQUnit(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);

// Sets the family's message variable to "From USER@COMPUTER >>> text" (or
// "From ADMIN >>> text" when either name cannot be read), cut to 254
// characters. 2001 for an empty text.
int SendZQMessage(MacIpEntry* unit, InitStruct* init, const char* text, ErrorStruct* err);

// Requests the reboot, whose answer does not count, then watches it.
int RebootZQUnit(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);

// The reboot watch with [ZR5500] RBEnable, PingTO, PingWait and RBFail: 1
// when the terminal stopped answering pings and answered again within
// RBFail seconds each (or at once when RBEnable switches the watch off).
int WaitZQReboot(MacIpEntry* unit, InitStruct* init, ErrorStruct* err);

// Fills MGMTTYPE, IMAGE (system description), SERIALNUM, CLNAME ("ZR" and
// the MAC) and PLATFORM ("RMV"): 1, or 5 when the record is only partly
// filled.
int GetZQClientInfo(MacIpEntry* unit, InitStruct* init, tag_CLIENTINFOA* client, ErrorStruct* err);

// 1 when the null-terminated list holds "ZQ" (any case).
int IsZQInList(char* const* list, ErrorStruct* err);

// Whether an address (network byte order) is one that no single terminal
// has: 255.255.255.255, an address whose last number is 255, or one of the
// subnet broadcast addresses of init's SubnetList. An address that merely
// holds "255" elsewhere is a terminal's.
bool IsBroadcastAddress(std::uint32_t ipNetworkOrder, const InitStruct* init);

// The watch itself over a ping and a pause: while ping() succeeds, pause
// pingWaitMs and count it; fail once the count in whole seconds exceeds
// failSeconds. Then count again from 0: 1 as soon as ping() succeeds,
// pausing pingWaitMs between pings, 0 once the count exceeds failSeconds.
struct ZQRebootWatch {
  std::function<bool()> ping;
  std::function<void(int milliseconds)> pause;
};
int WatchZQReboot(const ZQRebootWatch& watch, int pingWaitMs, int failSeconds);

// The message text of SendZQMessage for the names read (empty: not read).
std::string ZQMessageText(std::string_view text, std::string_view user, std::string_view computer);
