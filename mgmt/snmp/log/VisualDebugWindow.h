#pragma once
// The visual debug window: a window that some other program registers
// under a title beginning with "Visual Debug Messages". No part of the
// system creates it. Each text reaches it as a global atom in lParam of the
// registered message "Visual_DEBUG" (wParam 0); the window deletes the atom.
#include <cstdint>
#include <string_view>

#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/base/export.h"

inline constexpr std::wstring_view kVisualDebugWindowTitle = L"Visual Debug Messages";
inline constexpr std::wstring_view kVisualDebugMessageName = L"Visual_DEBUG";

// The output mode for the newest window whose title begins with
// kVisualDebugWindowTitle: visual on, file logging off, the id, that window,
// the registered message and PostToVisualDebugWindow as callback. All zero
// when no such window is registered.
TOLMIRA_API VisualDebugInfo FindVisualDebugWindow(std::int32_t id);

// The callback: posts text to the window and message of the current output
// mode. A text longer than an atom's 255 characters is cut; an atom that
// cannot be posted is deleted again.
void PostToVisualDebugWindow(const char* text);
