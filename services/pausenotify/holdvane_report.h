#pragma once
// Holdvane's report to the server: checks the parameters, connects to the
// end-pause listener (with retries), sends the report and reads the reply,
// logging each step; the pause file is deleted after a completed exchange
// unless the status log is kept.

#include <cstdint>

#include "protocol/agent/agent_packet.h"
#include "services/pausenotify/holdvane_parameters.h"
#include "services/pausenotify/holdvane_status_log.h"

struct HoldvaneTerminal {
  AgentMac mac{};
  std::int32_t vendorId = 0;
};

// Runs the report; the program's exit code (0 whether or not the server
// took the report).
int SendHoldvaneReport(HoldvaneParameters parameters, const HoldvaneTerminal& terminal, std::uint16_t port,
                       const HoldvaneStatusLog& log, bool keepPauseFile);
