#pragma once
// The TFTP boot server of the service host: a read-only TFTP server (RFC 1350
// with the options blksize, tsize, timeout and windowsize) that serves the
// files under its root folder and nothing outside it.
//
// Settings (HKEY_LOCAL_MACHINE\SOFTWARE\Tolmira\TFTP server): "root path",
// the root folder the host writes there. Report level "TFTP Report Level"
// under SOFTWARE\Tolmira. Log lines go to the host window with component id 2;
// every line of the server is one a stranger can cause, so each kind of line
// is written at a bounded rate, with the count of those left out
// (services/common/service_log_rate.h).
//
// Tests only: the environment variable TOLMIRA_TFTP_PORT sets the UDP port
// to listen on instead of 69 (loopback tests without privileges).
#include "platform/base/export.h"
#include "platform/window/window.h"

// The thread entry, started by the service host with its window handle
// (a tolmira::window::HWND passed as void*, see TftpHostWindow). Returns 0
// after the exit flag was set, non-zero when the server could not start.
TOLMIRA_API unsigned int tftp_service(void* hostWindow);

// Sets (true) or clears the exit flag; the server ends its transfers and
// returns within a short poll step.
TOLMIRA_API void SetTFTPExitFlag(bool exitFlag);

// The host window handed to the thread entry.
inline tolmira::window::HWND TftpHostWindow(void* hostWindow) {
  return static_cast<tolmira::window::HWND>(hostWindow);
}
