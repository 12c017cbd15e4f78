#pragma once
// What both script interpreters share: reading the [Script] section of a
// script file and writing the run's message into the caller's buffer.

#include <optional>
#include <string_view>

#include "common/section_reader.h"

// Reads the [Script] section of `scriptPath` into `reader`, its cursor on
// the first line. Nothing when there are lines to run; otherwise writes the
// message of that outcome and gives the run's result: kScriptFailed for a
// path that names no readable file, `resultWhenEmpty` for a section without
// lines.
std::optional<int> ReadScriptLines(std::wstring_view scriptPath, CSectionReader& reader, int resultWhenEmpty,
                                   wchar_t* message, int messageSize);

// Copies `text` into `message`, cut to `messageSize` characters with the
// terminator; nothing for a null buffer or a size below 1.
void WriteScriptMessage(wchar_t* message, int messageSize, std::wstring_view text);
