#pragma once
// Operations on a terminal built from single GETs and SETs: its MAC address,
// the address check, the alive test, the trap destination, file transfers,
// and its registry. Each sets the current configuration path to MGT.INI in
// init's repository, overwrites req->oidName with the names it queries, and
// leaves the value (or the detailed error text) of its last exchange in
// req->value. 1 is success, 0 failure (err then set by the failing step).
#include <cstdint>

#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "platform/base/export.h"

// One file transfer, allocated by the caller. An empty server, user or
// password means the FTP setting of the parameter block.
struct XferStruct {
  char source[384];    // the file as the terminal's transfer agent names it
  char destName[384];  // the destination file name
  char server[513];
  char user[129];
  char password[129];  // in clear
  std::int32_t append; // append or replace a configuration download (read by the configuration library)
};

// Transfer directions and kinds; any non-zero value counts as 1.
inline constexpr int kXferUpload = 0;
inline constexpr int kXferDownload = 1;
inline constexpr int kXferFirmware = 0;
inline constexpr int kXferConfiguration = 1;

extern "C" {

// The MAC of the first Ethernet interface (type 6) of the interface table,
// through the OID names OidNumInterfaceTblEnt, OidInterfaceType and
// OidMacAdr: 12 hexadecimal digits in req->value. 4110 when the table is
// empty, 4111 when it has no Ethernet interface.
int GetSNMPMacAddress(SNMPRequest* req, InitStruct* init, ErrorStruct* err);
// The same through the standard interface-table OIDs, without MGT.INI.
TOLMIRA_API int FastGetSNMPMacAddress(SNMPRequest* req, InitStruct* init, ErrorStruct* err);

// 1 when the terminal at req->unit's address reports req->unit's MAC. Once
// the MAC was read, err's code is 0 whether or not the two match.
TOLMIRA_API int IsMatchIPAddressMacAddress(SNMPRequest* req, InitStruct* init, ErrorStruct* err);

// 1 when the terminal answers a GET of EntOidBuildNum (err's code then 0),
// or failing that, a ping (err then keeps the GET's error).
TOLMIRA_API int DoesUnitRespond(SNMPRequest* req, InitStruct* init, ErrorStruct* err);

// Makes this server the trap destination of a KLX4100 or KLX6100 (model
// compared exactly); 0 at once, err untouched, for any other model; 4001
// when this server's address cannot be found.
TOLMIRA_API int SetTerminalTrapServerEntry(SNMPRequest* req, InitStruct* init, ErrorStruct* err);

// Programs and starts one transfer in the terminal's transfer table; the
// terminal reports its end with a trap carrying the transfer's trap id.
TOLMIRA_API int SetSNMPUpDownLoadFile(SNMPRequest* req, XferStruct* xfer, int direction, int kind, InitStruct* init,
                                      ErrorStruct* err);

// One registry value of the terminal into req->value.
TOLMIRA_API int GetSNMPRegistryValue(SNMPRequest* req, int topKey, const char* subKey, const char* valueName,
                                     int valueType, InitStruct* init, ErrorStruct* err);

// The list of subkeys of a terminal registry key into req->value.
TOLMIRA_API int GetSNMPRegistryEnum(SNMPRequest* req, int topKey, const char* subKey, InitStruct* init,
                                    ErrorStruct* err);

// Has the terminal remove an add-on, then requests its reboot.
TOLMIRA_API int DeleteSNMPAddOn(SNMPRequest* req, int topKey, const char* subKey, const char* valueName,
                                const char* addOn, InitStruct* init, ErrorStruct* err);

}  // extern "C"
