#pragma once
// The agent's answers: one handler per request command. A handler receives
// the request and a reply that already repeats the request's command,
// argument and count with status 0 and an empty payload; it sets the status
// and whatever the command returns.

#include <cstdint>

#include "services/ipclient/agent_packet.h"
#include "terminal/agent/agent_options.h"
#include "terminal/agent/terminal_disk.h"

struct AgentContext {
  const AgentOptions& options;
  const TerminalDisk& disk;
};

using AgentHandler = void (*)(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply);

// The handler of `command`, or null when the agent does not serve it.
AgentHandler FindAgentHandler(std::int32_t command);

// Handlers, by area.
void HandleDeleteFile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply);
void HandleGetProfile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply);
void HandleExportRegistry(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply);
void HandleGetRegistryValue(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply);
void HandleEnvironmentVariable(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply);
