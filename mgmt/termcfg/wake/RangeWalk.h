#pragma once
// The walk over address ranges of a wake-up.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "mgmt/termcfg/wake/WakeTargets.h"

// Sends to every address of the ranges, in list order and ascending within
// each range, pausing after every address. send returns 0 or a Windows
// Sockets code; an address rejected as unavailable (WSAEADDRNOTAVAIL) is
// skipped, any other failure ends the walk. 0 when the walk completed, else
// the code that ended it.
int WalkRanges(const std::vector<AddressRange>& ranges, const std::function<int(std::uint32_t)>& send,
               std::chrono::milliseconds pause);
