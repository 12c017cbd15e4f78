#include "mgmt/service/HovletProgram.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <thread>

#include "mgmt/service/ConsoleMessage.h"
#include "mgmt/service/discovery/Discovery.h"
#include "mgmt/service/HovletServices.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/RpcServing.h"
#include "mgmt/service/trap/TrapListener.h"
#include "mgmt/service/trap/TrapStore.h"
#include "platform/service/dispatcher.h"
#include "platform/text/text.h"

namespace {

bool DebugMode(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return tolmira::text::iequals(tolmira::text::widen(argument), L"-debug");
  });
}

// Both services' work without the dispatcher, until SIGTERM or SIGINT. The
// signals are blocked before any thread starts, so that every thread
// inherits the block and only the wait below receives them.
void RunDebugMode() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  StartTrapListener();
  std::thread server(ServeMGTRpc);
  int received = 0;
  sigwait(&stopSignals, &received);
  if (const RPC_STATUS status = StopServingMGTRpc(); status != RPC_S_OK) EndProgram(status);
  server.join();
}

// 0, or -1 when the dispatcher cannot run.
int RunServiceMode(const std::vector<std::string>& arguments) {
  std::vector<std::wstring> trapArguments;
  for (const std::string& argument : arguments) trapArguments.push_back(tolmira::text::widen(argument));
  const LONG result = tolmira::service::StartServiceCtrlDispatcher(
      {{kTrapServiceName, TrapSvcMain, trapArguments}, {kRpcServiceName, RpcSvcMain, {}}});
  if (result != ERROR_SUCCESS) {
    ConsoleMessage("Dispatching Hovlet", "In StartServiceCtrlDispatcher");
    return -1;
  }
  return 0;
}

}  // namespace

int HovletMain(const std::vector<std::string>& arguments) {
  if (!CreateTrapStore()) return 0;
  InitMacIpTable();
  int exitCode = 0;
  if (DebugMode(arguments)) {
    RunDebugMode();
  } else {
    exitCode = RunServiceMode(arguments);
  }
  // The listener outlives the trap service; it and any discovery end with
  // the program, before the tables they use are released.
  StopTrapListener();
  StopDiscovery();
  TermMacIpTable();
  ReleaseTrapStore();
  return exitCode;
}
