#pragma once
// The functions of the deliverables that the service host starts and
// stops. The program fills them from the linked libraries; a service whose
// library is not part of the build has none, and is then neither started
// nor stopped.
#include "platform/base/win_types.h"
#include "platform/window/window.h"

struct ServiceEntries {
  using ThreadEntry = unsigned int (*)(void* hostWindow);

  ThreadEntry tftpService = nullptr;
  ThreadEntry dhcpService = nullptr;
  ThreadEntry comService = nullptr;
  DWORD (*startImporter)(tolmira::window::HWND hostWindow) = nullptr;
  BOOL (*isImporterAlive)() = nullptr;
  BOOL (*stopImporter)() = nullptr;
  int (*setDatabaseLogWindow)(tolmira::window::HWND hostWindow) = nullptr;
  int (*signalComExit)() = nullptr;
  void (*setDhcpExitFlag)(bool exitFlag) = nullptr;
  void (*setTftpExitFlag)(bool exitFlag) = nullptr;
};

// The entries of the libraries linked into this program.
ServiceEntries LinkedServiceEntries();
