// The module-wide output mode and the sender of texts to its callback.
#include "mgmt/snmp/log/VisualOutput.h"

#include <mutex>
#include <string>

#include "mgmt/snmp/log/LogText.h"

namespace {

// All zero at load: no visual output and no files.
std::mutex mode_lock;
VisualDebugInfo mode{};

}  // namespace

extern "C" int SetVisualDebug(const VisualDebugInfo* info) {
  if (info != nullptr) {
    const std::lock_guard guard(mode_lock);
    mode = *info;
  }
  return 1;
}

extern "C" int GetVisualDebug(VisualDebugInfo* out) {
  if (out != nullptr) *out = CurrentVisualDebug();
  return 1;
}

VisualDebugInfo CurrentVisualDebug() {
  const std::lock_guard guard(mode_lock);
  return mode;
}

void SendRawToVisual(const VisualDebugInfo& mode_now, const char* text) {
  if (mode_now.callback != nullptr) mode_now.callback(text);
}

void SendToVisual(const VisualDebugInfo& mode_now, const char* text) {
  SendRawToVisual(mode_now, VisualText(mode_now.id, text).c_str());
}

void SendTimeLineToVisual(const VisualDebugInfo& mode_now, const char* tag) {
  SendToVisual(mode_now, TimeLine(tag, LocalNow()).c_str());
}
