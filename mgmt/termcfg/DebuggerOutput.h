#pragma once
// The debugger output of the library: short traces for a developer, sent to
// the system log at debug level.
#include <string_view>

void TraceToDebugger(std::string_view text);
