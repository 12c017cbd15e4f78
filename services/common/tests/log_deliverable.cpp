// A shared library that logs through its own copy of the log routines, as
// each server-side deliverable does.
#include "services/common/service_log.h"

extern "C" void deliverable_set_up(tolmira::window::HWND window, int component_id) {
  SetLogHwnd(window);
  SetLogComponentId(component_id);
}

extern "C" int deliverable_component_id() { return GetLogComponentId(); }

extern "C" int deliverable_log_error(const char* text) { return LogError(L"%s", text); }
