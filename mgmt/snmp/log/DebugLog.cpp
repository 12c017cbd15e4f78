// The debug log.
#include "mgmt/snmp/log/LogFile.h"
#include "mgmt/snmp/log/LogText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/VisualOutput.h"

// Visual mode takes precedence over file logging. A null text still reaches the callback, as "No
// Debug Message", but is never written to the file.
extern "C" int DebugLog(const char* text) {
  const VisualDebugInfo mode = CurrentVisualDebug();
  if (mode.visual != 0) {
    SendTimeLineToVisual(mode, "DEBUG");
    SendToVisual(mode, text);
  } else if (mode.fileLog != 0 && text != nullptr) {
    AppendLogBlock(kDebugLogKey, DebugLogBlock(LocalNow(), text));
  }
  return 1;
}
