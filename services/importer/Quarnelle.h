#pragma once
// The file importer: one thread that polls the import directory of the
// MASTER repository and, once the client-communications service has paused
// its scripts, imports the packages, default images and default packages
// files into the database.
#include "platform/base/export.h"
#include "platform/base/win_types.h"
#include "platform/window/window.h"

// The name of the event that asks the importer thread to end.
inline constexpr const wchar_t* kQuarnelleShutdownEventName = L"QuarnelleShutdownEvent";

// Stores the window for the importer's log lines (LOG_COMPONENT 4) and starts
// the importer thread, replacing the handle of an earlier one. 0, or the
// error code when the thread could not be started.
extern "C" TOLMIRA_API DWORD StartQuarnelle(tolmira::window::HWND hostWindow);

// Signals the shutdown event and waits up to 30000 ms for the thread (which
// is then given up on). 0 when no importer event exists, else non-zero.
extern "C" TOLMIRA_API BOOL StopQuarnelle();

// True while an importer thread runs.
extern "C" TOLMIRA_API BOOL IsQuarnelleAlive();
