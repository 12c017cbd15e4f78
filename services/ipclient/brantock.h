#pragma once
// Start and end of the remote-operations library within the service.

#include "platform/window/window.h"
#include "platform/base/export.h"

// Initialises the library once at service start: stores the base directory,
// sends the library's log lines to `hostWindow` (component id 3) and sets the delivery type
// "FTP". Returns 0 when the library is ready.
TOLMIRA_API int Brantock(const wchar_t* baseDirectory, tolmira::window::HWND hostWindow);

// 1 after a successful Brantock, else 0.
TOLMIRA_API int PivoServicesReady();

// Sets the exit flag that ends the library's loops; returns when its
// threads have ended.
TOLMIRA_API void SignalPivoExit();

// True once SignalPivoExit was called.
TOLMIRA_API bool PivoExitSignalled();
