#pragma once
// The system's message texts for the Win32 codes that the console shows,
// each ended by a line break as the system gives them.
#include <string>

#include "platform/base/win_types.h"

namespace quillane {

std::wstring GetErrorText(LONG code);
// The text of the calling thread's last failure (errno).
std::wstring GetLastErrorText();

}  // namespace quillane
