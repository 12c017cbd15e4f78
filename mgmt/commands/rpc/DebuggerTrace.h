#pragma once
// The debugger output of the management programs: short traces of
// failures for a developer, sent to the system log at debug level. A line
// end at the close of a trace is dropped.
#include <string_view>

void DebuggerTrace(std::string_view text);
