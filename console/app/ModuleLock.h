#pragma once
// The snap-in library's lock count: every live COM object of the library
// (class objects included) and every LockServer lock holds one. The library
// may be unloaded only while the count is 0.
#include "platform/base/win_types.h"

void ModuleLock();
void ModuleUnlock();
LONG ModuleLockCount();
