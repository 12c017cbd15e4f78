#pragma once
// Initialising COM on a thread. Nothing here needs it: the calls only count,
// per thread, so that callers that pair them keep working.
#include "platform/com/hresult.h"

// S_OK on a thread's first call, S_FALSE when the thread has called it
// before without a matching CoUninitialize. The argument is reserved.
HRESULT CoInitialize(void* reserved);
// Ends one CoInitialize of this thread; an unmatched call does nothing.
void CoUninitialize();
