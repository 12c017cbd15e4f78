/*
 * Copies each trace into a terminated string and logs it to syslog at debug level.
 */
#include "mgmt/termcfg/DebuggerOutput.h"

#include <syslog.h>

#include <string>

void TraceToDebugger(std::string_view text) {
  const std::string line(text);
  syslog(LOG_DEBUG, "Nostel: %s", line.c_str());
}
