#include <atomic>

#include "services/ipclient/brantock.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "services/common/service_log.h"

namespace {

std::atomic<bool> g_ready{false};
std::atomic<bool> g_exit{false};

}  // namespace

int Brantock(const wchar_t* baseDirectory, tolmira::window::HWND hostWindow) {
  SetBaseDirectory(baseDirectory);
  // The library has no report-level value of its own: its lines use the
  // default level.
  SetLogComponentId(LOG_COMPONENT_CLIENT_COMMS);
  SetLogHwnd(hostWindow);
  SetDeliveryType(L"FTP");
  if (!StartAgentDiscovery()) return 1;
  if (!StartHoldvaneListener()) {
    // Without the listener the library serves explicit addresses only.
    StopAgentDiscovery();
    return 2;
  }
  g_ready = true;
  return 0;
}

int PivoServicesReady() { return g_ready ? 1 : 0; }

void SignalPivoExit() {
  g_exit = true;
  StopAgentDiscovery();
  StopHoldvaneListener();
}

bool PivoExitSignalled() { return g_exit; }
