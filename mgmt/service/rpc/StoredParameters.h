#pragma once
// The service's one authoritative copy of the management parameters and
// their lists, as the last successful MGTInit_RPC stored them. Every thread
// of the service reads it as a whole copy; a store or a clear replaces it
// at once, so no reader sees a half-replaced block or a released list.
#include <optional>

#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/snmp/log/ErrorStruct.h"

// A copy of the stored parameters, or nothing when none are stored.
std::optional<InitCopy> StoredParameters();
void StoreParameters(InitCopy parameters);
// No parameters are stored afterwards (the RPC service clears them when it
// starts).
void ClearStoredParameters();

// The stored parameters, or nothing with err set: type 1, code 3000,
// "MGTInit: No Initialization Data".
std::optional<InitCopy> StoredParametersOrReport(ErrorStruct* err);

// Whether either list has an entry.
bool HasListEntries(const InitCopy& parameters);

// Type 1, code 3001, "MGtInit: empty subnet or SNMP range list".
void ReportEmptyLists(ErrorStruct* err);
// Type 0, code 14, "RPC failure": no memory for a list.
void ReportNoMemory(ErrorStruct* err);
