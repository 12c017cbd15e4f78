#pragma once
// Initialisation of the management library: the parameters are made ready
// for use (passwords unscrambled, SNMP retries and time-out normalised),
// stored in the management service with the two lists, and logged.
#include "mgmt/commands/MGTRecords.h"

// The 8-bit form: init is changed in place.
int RunMGTInit(InitStruct* init, char* const* subnets, IPRange* const* ranges, ErrorStruct* err);
// The wide form converts to the 8-bit form, runs it and writes the changed
// fields (passwords, SNMP retries and time-out) and the error record back.
int RunMGTInit(InitStructW* init, wchar_t* const* subnets, IPRangeW* const* ranges, ErrorStructW* err);
