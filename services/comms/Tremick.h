#pragma once
// Tremick: the client-communications service. The host starts com_service on
// a thread of its own with its window, and stops it with SignalExit.
//
// The state that the parts of the service share (run-time parameters, stop
// flags, script pause state, subnet list) is declared in
// services/comms/ComServiceState.h.

#include "platform/window/window.h"
#include "platform/base/export.h"

// Sent by com_service to the host window after every poll of the real-time
// commands: wParam and lParam both kTrayShareNotConnected while the master
// repository share is not connected, both 0 when it is.
inline constexpr UINT WM_TRAY_STATE = tolmira::window::WM_USER + 1;  // 0x401
inline constexpr WPARAM kTrayShareNotConnected = 211;

// The host window as the thread entry receives it.
inline tolmira::window::HWND HostWindowFromThreadArgument(void* hostWindow) {
  return static_cast<tolmira::window::HWND>(hostWindow);
}

// Thread entry of the service: start-up, then the real-time command loop
// until SignalExit. Exit codes: 0 normal end (also a rejected database type or
// schema version), 2 base directory not readable, 4 no database type in
// db.ini, 6 no file or server name in db.ini, 7 the database cannot be opened,
// 19 the polling thread cannot be created, 20 the database cannot be
// reopened. Every exit waits for SignalExit first.
TOLMIRA_API unsigned int com_service(void* hostWindow);

// Stops the service: ends the remote-operations library's threads, waits for
// the polling thread, then asks com_service to end. Returns 0; it does not
// wait for com_service.
TOLMIRA_API int SignalExit();
