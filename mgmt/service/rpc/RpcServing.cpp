#include "mgmt/service/rpc/RpcServing.h"

#include <mutex>

#include "mgmt/service/ConsoleMessage.h"
#include "mgmt/service/rpc/MGTRpcServer.h"
#include "platform/text/format.h"

namespace {

constexpr const char* kServiceName = "MGT_RPCSvc";

// The server that ServeMGTRpc runs, while it runs, and whether a stop was
// asked for (also one that came before the server was there).
struct Serving {
  std::mutex lock;
  tolmira::rpc::Server* server = nullptr;
  bool stopped = false;
};

Serving& Current() {
  static Serving serving;
  return serving;
}

// Makes the server the one that a stop reaches: false when a stop came
// first.
bool Publish(tolmira::rpc::Server& server) {
  Serving& serving = Current();
  const std::lock_guard guard(serving.lock);
  if (serving.stopped) return false;
  serving.server = &server;
  return true;
}

// The serving has ended: the next one starts afresh.
void Withdraw() {
  Serving& serving = Current();
  const std::lock_guard guard(serving.lock);
  serving.server = nullptr;
  serving.stopped = false;
}

[[noreturn]] void SetupFailed(const char* format, RPC_STATUS status) {
  ConsoleMessage(kServiceName, tolmira::text::format(format, static_cast<unsigned>(status)));
  EndProgram(-1);
}

}  // namespace

MGTRpcManagers HovletManagers() {
  MGTRpcManagers managers;
  managers.MGTInit_RPC = Hovlet::MGTInit_RPC;
  managers.GetInit_RPC = Hovlet::GetInit_RPC;
  managers.StartDiscover_RPC = Hovlet::StartDiscover_RPC;
  managers.GetDiscoverStatus_RPC = Hovlet::GetDiscoverStatus_RPC;
  managers.MACtoIP_RPC = Hovlet::MACtoIP_RPC;
  managers.GetNextDiscover_RPC = Hovlet::GetNextDiscover_RPC;
  managers.GetTrap_RPC = Hovlet::GetTrap_RPC;
  managers.StopServer_RPC = Hovlet::StopServer_RPC;
  return managers;
}

void ServeMGTRpc() {
  tolmira::rpc::Server server;
  if (const RPC_STATUS status = UseMGTRpcEndpoint(server); status != RPC_S_OK) {
    SetupFailed("KDV Service failed: RpcServerUseProtseqEp returned 0x%x\n", status);
  }
  if (const RPC_STATUS status = RegisterMGTRpc(server, HovletManagers()); status != RPC_S_OK) {
    SetupFailed("KDV Service failed: RpcServerRegisterIf returned 0x%x\n", status);
  }
  ConsoleMessage(kServiceName, "KDV Service Succeded");
  if (Publish(server)) {
    const RPC_STATUS status = ListenMGTRpc(server);
    if (status != RPC_S_OK) SetupFailed("RpcServerListen returned 0x%x\n", status);
  }
  Withdraw();
}

RPC_STATUS StopServingMGTRpc() {
  Serving& serving = Current();
  const std::lock_guard guard(serving.lock);
  if (serving.stopped) return RPC_S_OK;
  serving.stopped = true;
  if (serving.server == nullptr) return RPC_S_OK;
  // A stop that comes before listening has begun waits for it.
  serving.server->wait_listening();
  return StopMGTRpc(*serving.server);
}

namespace Hovlet {

void StopServer_RPC() {
  if (const RPC_STATUS status = StopServingMGTRpc(); status != RPC_S_OK) EndProgram(status);
}

}  // namespace Hovlet
