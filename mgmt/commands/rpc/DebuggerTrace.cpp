/*
 * Trims trailing line ends; %.*s prints by length, so no terminator is needed.
 */
#include "mgmt/commands/rpc/DebuggerTrace.h"

#include <syslog.h>

void DebuggerTrace(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  syslog(LOG_DEBUG, "%.*s", static_cast<int>(text.size()), text.data());
}
