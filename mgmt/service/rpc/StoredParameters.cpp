/*
 * Keeps the stored parameters in a single optional guarded by a mutex, and holds the error reports
 * that the managers share. Readers copy the whole value under the lock. Writers prepare the
 * replacement, or an empty optional, before taking the lock and swap it in.
 */
#include "mgmt/service/rpc/StoredParameters.h"

#include <mutex>
#include <utility>

#include "mgmt/commands/rpc/MGTRpcInterface.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/rpc/rpc_status.h"

namespace {

std::mutex stored_lock;
std::optional<InitCopy> stored;

}  // namespace

std::optional<InitCopy> StoredParameters() {
  const std::lock_guard guard(stored_lock);
  return stored;
}

void StoreParameters(InitCopy parameters) {
  // The replacement is built before the lock is taken. Locals are destroyed in reverse order, so
  // the guard releases the lock first and the old parameters are destroyed afterwards, outside the
  // lock.
  std::optional<InitCopy> replaced(std::move(parameters));
  const std::lock_guard guard(stored_lock);
  stored.swap(replaced);
}

void ClearStoredParameters() {
  // The swap leaves the store empty. The old parameters are destroyed with the local after the
  // lock is released.
  std::optional<InitCopy> released;
  const std::lock_guard guard(stored_lock);
  stored.swap(released);
}

std::optional<InitCopy> StoredParametersOrReport(ErrorStruct* err) {
  std::optional<InitCopy> parameters = StoredParameters();
  if (!parameters) {
    SetError(err, kErrorTypeMgt, kMgtNoInitialization, "MGTInit: No Initialization Data",
             "MGTInit: No Initialization Data");
  }
  return parameters;
}

bool HasListEntries(const InitCopy& parameters) {
  // No subnets and one range counts as having entries; only two empty lists count as empty.
  return !parameters.subnets().empty() || !parameters.ranges().empty();
}

void ReportEmptyLists(ErrorStruct* err) {
  SetError(err, kErrorTypeMgt, kMgtEmptyLists, "MGtInit: empty subnet or SNMP range list",
           "MGtInit: empty subnet or SNMP range list");
}

void ReportNoMemory(ErrorStruct* err) {
  // Reported as a system error with RPC_S_OUT_OF_MEMORY as its code.
  SetError(err, kErrorTypeSystem, RPC_S_OUT_OF_MEMORY, "RPC failure", "RPC failure");
}
