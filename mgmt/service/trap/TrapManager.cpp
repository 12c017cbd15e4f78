// The service's answer from its trap store.
#include "mgmt/service/rpc/MGTRpcManagers.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/service/trap/TrapStore.h"

namespace Hovlet {

// A new search (first not 0) takes every trap of the MAC; the caller
// compares the values itself.
int GetTrap_RPC(const MacAddress& mac, TrapEntry* entry, TrapSearch* search, std::int16_t first, ErrorStruct* err) {
  if (!StoredParametersOrReport(err)) return 0;
  if (first != 0) BeginTrapSearch(*search, &mac, nullptr);
  return FindNextTrap(*search, *entry) ? 1 : 0;
}

}  // namespace Hovlet
