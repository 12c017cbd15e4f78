// The debug log.
#include "mgmt/snmp/LogFile.h"
#include "mgmt/snmp/LogText.h"
#include "mgmt/snmp/ManagementLog.h"
#include "mgmt/snmp/VisualOutput.h"

// Visual output takes precedence over the file log; a null text is skipped only on the file path,
// and the result is 1 in every case.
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
