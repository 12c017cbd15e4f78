#pragma once
// The PXE proxy DHCP server of the service host: a thread that answers the
// terminals' PXE requests on UDP ports 67 and 4011 until its exit flag is set.
//
// Settings (HKEY_LOCAL_MACHINE\SOFTWARE\Tolmira\DHCP proxy): "Timeout delay",
// "This IP", "ip in effect", "Boot Prompt", "Delay Type", "Boot Delay" and the
// "Boot Menu" subkey; report level "PXE Report Level" under SOFTWARE\Tolmira.
// The database connection comes from db.ini beside the running program.
#include <string>

#include "platform/window/window.h"
#include "platform/base/export.h"

// The thread entry, started by the service host with its window handle
// (a tolmira::window::HWND passed as void*, see DhcpHostWindow). Returns 0.
TOLMIRA_API unsigned int dhcp_service(void* hostWindow);

// Sets (true) or clears the exit flag; the loop sees it within one select
// timeout. Cleared again before a new start.
TOLMIRA_API void SetDHCPExitFlag(bool exitFlag);

// The host window handed to the thread entry.
inline tolmira::window::HWND DhcpHostWindow(void* hostWindow) {
  return static_cast<tolmira::window::HWND>(hostWindow);
}

// The proxy's database settings: db.ini and the MASTER repository path that
// the proxy caches for its boot decisions.
class ProxyDatabase;

// The process-wide instance that reads db.ini beside the running program.
TOLMIRA_API ProxyDatabase& ProgramProxyDatabase();

// Rereads db.ini and reloads the cached MASTER repository path through a
// database handle of its own; the path with a trailing backslash, or empty
// when db.ini or the database fails.
TOLMIRA_API std::wstring RefreshedMasterRepositoryPath(ProxyDatabase& database);
