#pragma once
// The counters that decide whether the library may be unloaded: live
// Component objects, and server locks taken through the class factory's
// LockServer. Live class factories are not counted.
#include <atomic>

#include "platform/base/win_types.h"

extern std::atomic<LONG> g_cComponents;
extern std::atomic<LONG> g_cServerLocks;
