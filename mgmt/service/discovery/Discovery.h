#pragma once
// The discovery of the RPC service: at most one discovery thread at a time,
// started on request in one of eight modes, with a state and an error
// record that the caller reads back. The state is 2 while a discovery runs,
// 3 when it has finished (also before the first one) and 4 when its
// broadcast pass failed.
//
//   mode 0, 4  broadcast probe to every subnet of the stored list
//   mode 1, 5  walk over every address of the stored ranges
//   mode 2, 6  broadcast, then range walk
//   mode 3     load of PreInit.Txt from the repository
//   mode 7     emptying of the address table and the queue of new units
// Modes 0 to 3 run inside a discovery pass of their own as well, so that the
// units they find are queued as new units.
#include <chrono>

#include "mgmt/snmp/log/ErrorStruct.h"

inline constexpr int kDiscoveryRunning = 2;
inline constexpr int kDiscoveryFinished = 3;
inline constexpr int kDiscoveryBroadcastFailed = 4;

// 1 when a discovery thread was started or one runs already; 0 when the
// thread cannot be created.
int StartDiscoverThread(int mode);

// The discovery's state; its error record is copied into err.
int GetDiscoveryStatus(ErrorStruct* err);

// Waits until no discovery runs: false when the time ran out first.
bool AwaitDiscovery(std::chrono::milliseconds timeout);

// Ends a running discovery at its next step and waits for its thread. Every
// wait of a step is bounded by the settings it reads (ping and SNMP
// time-outs, reply waits), and the stop is looked at between any two of
// them; a socket wait ends at once.
void StopDiscovery();
