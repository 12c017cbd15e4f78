#pragma once
// Two small routines that the snap-in's COM objects share.
#include <string_view>

#include "console/app/DebugOutput.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

// Releases the interface held in *slot and clears the slot. An empty slot
// (or no slot) only writes "Attempted to release NULL Com pointer.\n" to the
// debug output.
template <typename Interface>
void SafeReleaseInterface(Interface** slot) {
  if (slot == nullptr || *slot == nullptr) {
    DebugOutput(L"Attempted to release NULL Com pointer.\n");
    return;
  }
  (*slot)->Release();
  *slot = nullptr;
}

// A copy of `text` with its terminating zero in memory from CoTaskMemAlloc,
// which the receiver frees: S_OK, E_POINTER for a null out pointer,
// E_OUTOFMEMORY when the allocation fails (*out then stays as it was).
HRESULT CopyStringToCoTaskMem(std::wstring_view text, LPOLESTR* out);
