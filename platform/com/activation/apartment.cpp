/*
 * Counts CoInitialize calls per thread, so only a thread's first unmatched call returns S_OK.
 */
#include "platform/com/activation/apartment.h"

namespace {

thread_local int initialisations = 0;

}  // namespace

HRESULT CoInitialize(void* /*reserved*/) { return initialisations++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (initialisations > 0) --initialisations;
}
