#pragma once
// The exports of the management library Dunfrel, in the character width of
// the build (see MGTRecords.h). All use C linkage and return int.
#include "mgmt/commands/ClientInfoW.h"
#include "mgmt/commands/discovery/DiscoveryChecks.h"
#include "mgmt/commands/MGTRecords.h"
#include "platform/base/export.h"

#ifdef DUNFREL_WIDE
using ClientInfoT = tag_CLIENTINFOW;
#else
using ClientInfoT = tag_CLIENTINFOA;
#endif

extern "C" {

// Makes the parameters ready for use, stores them with the two lists in
// the management service, logs the settings (never a password or a
// community) and connects the repository share. init is changed in place:
// passwords become plain, the SNMP retry count at least 1, the SNMP
// time-out milliseconds. 1 or 0 with err filled.
TOLMIRA_API int MGTInit(InitStructT* init, MGTCHAR** subnets, IPRangeT** ranges, ErrorStructT* err);

// Writes "0.1" at the start of out and "12-12-2000" six characters on; out
// holds at least 17 characters. Always 1.
TOLMIRA_API int GetReleaseInfo(MGTCHAR* out);

// Binds to the management service and releases the binding, as a test
// that the library can reach it; the argument is not read. Always 1.
TOLMIRA_API int StartDebug(void* unused);

// Carries out one command on the terminal whose MAC macText gives (12
// hexadecimal digits): the result of the command's handler, or 0 with code
// 1000 for an unknown command. err is cleared first.
TOLMIRA_API int ProcCommand(const MGTCHAR* macText, CommandStructT* cmd, ErrorStructT* err);

// Replaces the networks over which terminals are woken: the subnet
// broadcast addresses and the address ranges of the two null-terminated
// lists (a null list is empty). Always 1.
TOLMIRA_API int MGTSetKnownNetworks(MGTCHAR** subnets, IPRangeT** ranges);

// The terminal family of a client as the services' record of it names it,
// by the OS that discovery stored there ("CE" the main family, "ZQ" the
// second, in any case): a process that has not asked the terminal yet asks
// it in that family first, instead of waiting for the other family's
// time-out. 1 when the OS names a family and the MAC is 12 hexadecimal
// digits; otherwise 0 and nothing changes.
TOLMIRA_API int MGTSetKnownClient(const MGTCHAR* macText, const MGTCHAR* os);

// Fills the client record for the next newly discovered unit that the
// filter and the list want (queue mode), or for the one unit whose MAC and
// address list[0] and list[1] give (single-unit mode: filter->oemIds[0]
// 9999). 1 record filled, 5 partly filled, 2 none waiting while the
// service still discovers, 3 discovery over, 0 failure.
TOLMIRA_API int GetDiscoveryInfo(ClientInfoT* record, DiscoveryFilter* filter, MGTCHAR** list, ErrorStructT* err);

}  // extern "C"
