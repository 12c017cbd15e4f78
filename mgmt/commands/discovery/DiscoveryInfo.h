#pragma once
// The discovery results as the callers collect them, one unit a call.
#include "mgmt/commands/discovery/DiscoveryChecks.h"
#include "mgmt/termcfg/ClientInfoA.h"

// The results of a call.
inline constexpr int kDiscoveryFailed = 0;
inline constexpr int kDiscoveryUnitFilled = 1;
inline constexpr int kDiscoveryStillRunning = 2;
inline constexpr int kDiscoveryOver = 3;
inline constexpr int kDiscoveryUnitPartlyFilled = 5;

// Fills the record for the next wanted unit of the service's queue (queue
// mode) or for the unit whose MAC and address are list[0] and list[1]
// (single-unit mode, filter->oemIds[0] 9999). Units that the repository's
// Exclusion.Txt names, that do not answer or that do not match are skipped.
// Returns one of the results above.
int RunGetDiscoveryInfo(tag_CLIENTINFOA* record, const DiscoveryFilter* filter, char* const* list, ErrorStruct* err);
