#pragma once
// The server's debug trace: texts for a developer, written to the system
// log at debug priority ("Gorvantrel: ..."), one entry per line, never to
// standard output. A test may take the texts instead with SetDebugTraceSink.
#include <functional>
#include <string_view>

void DebugTrace(std::wstring_view text);

// Sends every later trace text to `sink`, whole; an empty sink restores the
// system log.
void SetDebugTraceSink(std::function<void(std::wstring_view)> sink);
