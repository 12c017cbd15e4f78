#pragma once
// The log set-up of the PXE proxy: lines go to the host window as component
// 1, filtered by the "PXE Report Level" value under SOFTWARE\Tolmira.
#include "platform/window/window.h"

void SetUpDhcpLogging(tolmira::window::HWND hostWindow);
