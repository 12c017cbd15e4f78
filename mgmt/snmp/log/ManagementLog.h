#pragma once
// The error record's one writer, SetError, the debug log, and the output
// mode that decides where their texts go:
//   - visual set: every text goes to the callback (the visual debug
//     window); no file is written and the record's text is not touched;
//   - else fileLog set: SetError copies its error data into the record,
//     and both routines append blocks to the log files named in
//     MGTLog.ini [Misc] (MGTseterrorlog, MGTdebuglog) in MGTLogDir, else
//     in the TEMP folder;
//   - neither (the state at load): SetError sets only type and code.
// Log files only grow; each block is appended whole, whatever the number of
// threads and processes writing.
#include <cstdint>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "platform/window/window.h"
#include "platform/base/export.h"

// Receives one text of the visual output; it is called on the reporting
// thread and must be safe to call from any thread.
using VisualDebugCallback = void (*)(const char* text);

struct VisualDebugInfo {
  std::int32_t visual;   // non-zero: all output to the callback, no files
  std::int32_t fileLog;  // non-zero (visual zero): record texts and log files
  std::int32_t id;       // non-zero: callback texts begin "Dunfrel (id):"
  tolmira::window::HWND window;  // for the callback's use
  std::uint32_t message;         // for the callback's use
  VisualDebugCallback callback;
};

extern "C" {

// Stores type and code into err, and reports the failure as the output mode
// says. errData is the short text for the record, debugData the longer
// diagnostic; either may be null. Always 1.
TOLMIRA_API int SetError(ErrorStruct* err, int type, int code, const char* errData, const char* debugData);

// Sends text to the visual output or appends it to the debug log. Always 1.
TOLMIRA_API int DebugLog(const char* text);

// Copy the whole output mode in or out at once. Always 1.
TOLMIRA_API int SetVisualDebug(const VisualDebugInfo* info);
TOLMIRA_API int GetVisualDebug(VisualDebugInfo* out);

}  // extern "C"
