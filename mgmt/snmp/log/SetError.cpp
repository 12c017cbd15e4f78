// The one writer of the error record, and the error log.
#include <mutex>
#include <string>

#include "mgmt/snmp/log/LogFile.h"
#include "mgmt/snmp/log/LogText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/VisualOutput.h"
#include "platform/text/bounded_copy.h"

namespace {

// Serialises whole reports: the record, the callback's texts and the error
// log's block. Recursive, so that a callback may report in its turn.
std::recursive_mutex error_log_lock;

}  // namespace

extern "C" int SetError(ErrorStruct* err, int type, int code, const char* errData, const char* debugData) {
  const std::lock_guard guard(error_log_lock);
  const VisualDebugInfo mode = CurrentVisualDebug();
  if (err != nullptr) {
    err->type = type;
    err->code = code;
  }

  if (mode.visual != 0) {
    SendTimeLineToVisual(mode, "ERROR");
    SendRawToVisual(mode, TypeCodeLine(type, code).c_str());
    if (debugData != nullptr) {
      SendToVisual(mode, debugData);
    } else if (errData != nullptr) {
      SendToVisual(mode, errData);
    }
    return 1;
  }

  if (mode.fileLog != 0) {
    const std::string record_text = RecordText(errData);
    if (err != nullptr) tolmira::text::copy_bounded(err->text, std::string_view(record_text));
    AppendLogBlock(kErrorLogKey, ErrorLogBlock(LocalNow(), type, code, record_text, debugData));
  }
  return 1;
}
