#pragma once
// Waiting for a terminal's trap: after an operation that restarts the
// terminal or transfers a file, the command reads the unit's traps from the
// management service's trap store, newest first, in slices of the time
// allowed, until one that the filter names arrives.
//
// Only traps that arrived after the operation began count. The store stamps
// traps in whole seconds, so a trap of the second in which the operation
// began is told apart by what the store held at that moment: the unit's
// traps of that second (or later) that were already stored do not count,
// any others do. A terminal that answers within the second of the request
// is therefore not missed, and an older trap is never taken for its answer.
#include <cstdint>
#include <vector>

#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/terminal/MacIpEntry.h"

// The moment an operation began.
struct TrapWaitStart {
  std::int32_t time = 0;  // seconds since 1970
  // How many of the unit's traps stamped `time` or later the store already
  // held then; kUnknownEarlierTraps when the store could not be read, and
  // then only traps of later seconds count.
  int earlierTraps = 0;
};
inline constexpr int kUnknownEarlierTraps = -1;

// One trap a wait accepts. On a match whose trap carries an extended code,
// the code is stored in `extended`.
struct TrapFilterEntry {
  std::int32_t generic = 0;
  std::int32_t specific = 0;
  std::int32_t extended = 0;
};

struct TrapFilter {
  TrapWaitStart start;
  std::vector<TrapFilterEntry> entries;  // at most 10, compared in order
};

inline constexpr std::size_t kMaxTrapFilterEntries = 10;

// Notes the start of an operation on the unit: now, and the unit's traps
// already stored for this second.
TrapWaitStart NoteTrapWaitStart(const MacIpEntry& unit);

// Cold start (0, 0) and warm start (1, 0): the end of a restart.
TrapFilter StartTrapFilter(const TrapWaitStart& start);
// Transfer done (6, 5), cold start, warm start, transfer failed (6, 6).
TrapFilter TransferTrapFilter(const TrapWaitStart& start);

// The slices of a wait, in seconds: one slice of the whole time below 10
// seconds; else ten slices of a tenth, and an eleventh when the tenth is
// not whole (25 gives eleven slices of 2).
std::vector<int> TrapWaitSlices(int timeoutSeconds);

// Of the unit's traps read newest first up to the first one stamped before
// the start, those that arrived after the start (see above).
std::vector<TrapEntry> TrapsSinceStart(const std::vector<TrapEntry>& newestFirst, const TrapWaitStart& start);

// 1 when a trap of the filter arrived within the time. 0 with type 5 and
// code 4700 + n when the first matching trap carries extended code n > 0,
// or code 4799 when none arrived in time. A failure to read the store ends
// that slice's reading; the wait goes on.
int GetSpecificTrap(const MacIpEntry& unit, TrapFilter& filter, int timeoutSeconds, ErrorStruct* err);

// GetSpecificTrap with the transfer filter.
int WaitTransferTrap(const MacIpEntry& unit, int timeoutSeconds, const TrapWaitStart& start, ErrorStruct* err);
