#pragma once
// Texts for a developer ("Quillane: ..." in the system log at debug priority,
// without the trailing line break), never shown to the administrator. A test may take the
// texts instead with SetDebugOutputSink.
#include <functional>
#include <string_view>

void DebugOutput(std::wstring_view text);

// Sends every later text to `sink`; an empty sink restores the system log.
void SetDebugOutputSink(std::function<void(std::wstring_view)> sink);
