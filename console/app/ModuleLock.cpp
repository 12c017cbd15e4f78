/*
 * Keeps the library's lock count in one atomic counter.
 */
#include "console/app/ModuleLock.h"

#include <atomic>

namespace {

std::atomic<LONG> g_moduleLocks{0};

}  // namespace

void ModuleLock() { ++g_moduleLocks; }

void ModuleUnlock() { --g_moduleLocks; }

LONG ModuleLockCount() { return g_moduleLocks; }
