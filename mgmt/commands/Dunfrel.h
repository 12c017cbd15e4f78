#pragma once
// The exports of the management library Dunfrel, in the character width of
// the build (see MGTRecords.h). All use C linkage and return int.
#include "mgmt/commands/MGTRecords.h"

extern "C" {

// Makes the parameters ready for use, stores them with the two lists in
// the management service, logs the settings (never a password or a
// community) and connects the repository share. init is changed in place:
// passwords become plain, the SNMP retry count at least 1, the SNMP
// time-out milliseconds. 1 or 0 with err filled.
int MGTInit(InitStructT* init, MGTCHAR** subnets, IPRangeT** ranges, ErrorStructT* err);

// Writes "0.1" at the start of out and "12-12-2000" six characters on; out
// holds at least 17 characters. Always 1.
int GetReleaseInfo(MGTCHAR* out);

// Binds to the management service and releases the binding, as a test
// that the library can reach it; the argument is not read. Always 1.
int StartDebug(void* unused);

}  // extern "C"
