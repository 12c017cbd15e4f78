/*
 * Runs the RPC service on the calling thread. It registers the control handler, reports two
 * start-pending checkpoints and then running, clears the stored parameters, and serves MGTRpc
 * until serving is stopped. After that it stops discovery and reports stopped. The control handler
 * and the main routine share one function-local status object, and a stop control ends ServeMGTRpc
 * through StopServingMGTRpc.
 */
#include "mgmt/service/ConsoleMessage.h"
#include "mgmt/service/discovery/Discovery.h"
#include "mgmt/service/HovletServices.h"
#include "mgmt/service/rpc/RpcServing.h"
#include "mgmt/service/ServiceStatus.h"
#include "mgmt/service/rpc/StoredParameters.h"

namespace {

namespace svc = tolmira::service;

// The wait hint, in milliseconds, reported with the stop-pending state.
constexpr DWORD kStopWaitHint = 5000;

ServiceStatus& Status() {
  static ServiceStatus status;
  return status;
}

}  // namespace

void RpcSvcMain(const std::vector<std::wstring>&) {
  ServiceStatus& status = Status();
  if (status.Register(kRpcServiceName, RpcSvcCtrlHandler) != 0) return;
  // If either checkpoint report fails, the routine ends before it reports running or serves.
  if (!status.ReportStartPending(1) || !status.ReportStartPending(2)) return;
  status.Report(svc::SERVICE_RUNNING);
  // Starts with nothing stored, so every manager except MGTInit answers 3000 until the first
  // successful store.
  ClearStoredParameters();
  ServeMGTRpc();
  StopDiscovery();
  status.Report(svc::SERVICE_STOPPED);
}

void RpcSvcCtrlHandler(DWORD control) {
  ServiceStatus& status = Status();
  switch (control) {
    case svc::SERVICE_CONTROL_STOP:
      status.Report(svc::SERVICE_STOP_PENDING, 0, 1, kStopWaitHint);
      if (const RPC_STATUS result = StopServingMGTRpc(); result != RPC_S_OK) EndProgram(result);
      return;
    case svc::SERVICE_CONTROL_SHUTDOWN:
      // Shutdown returns without reporting any status.
      return;
    default:
      // Pause and continue apply only to a server on a thread of its own,
      // which the services never run.
      status.ReportCurrent();
  }
}
