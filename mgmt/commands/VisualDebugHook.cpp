// The hook to the visual debug window, made once when the library is
// loaded: with such a window open, the management libraries' output goes to
// it; without one, visual and file output stay off until a DX command.
#include <dlfcn.h>

#include <cstdint>

#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/VisualDebugWindow.h"

namespace {

// The number that prefixes this library's texts in the window: its load
// address, as a module handle would be.
std::int32_t ModuleId() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ModuleId), &info) == 0) return 0;
  return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

const bool kHooked = [] {
  const VisualDebugInfo mode = FindVisualDebugWindow(ModuleId());
  SetVisualDebug(&mode);
  return true;
}();

}  // namespace
