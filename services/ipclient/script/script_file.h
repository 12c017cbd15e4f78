#pragma once
// What both script interpreters share: reading the [Script] section of a
// script file and writing the run's message into the caller's buffer.

#include <string_view>

#include "services/common/section_reader.h"

enum class ScriptSection { unreadable, empty, lines };

// Reads the [Script] section of `scriptPath` into `reader`, its cursor on
// the first line when there are lines. A path that names no file is
// unreadable.
ScriptSection ReadScriptSection(std::wstring_view scriptPath, CSectionReader& reader);

// Copies `text` into `message`, cut to `messageSize` characters with the
// terminator; nothing for a null buffer or a size below 1.
void WriteScriptMessage(wchar_t* message, int messageSize, std::wstring_view text);
