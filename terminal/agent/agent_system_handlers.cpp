// Requests about the terminal's system.

#include "platform/base/win_types.h"
#include "platform/text/text.h"
#include "services/ipclient/agent_codes.h"
#include "terminal/agent/agent_handlers.h"

namespace {

// The terminal's environment: what a terminal of the agent's kind has.
std::string EnvironmentVariable(const AgentOptions& options, const std::string& name) {
  const bool ntFamily = options.osKind == AGENT_OS_NT || options.osKind == AGENT_OS_2K || options.osKind == AGENT_OS_XP;
  if (ntFamily && tolmira::text::iequals(tolmira::text::widen(name), L"OS")) return "Windows_NT";
  return {};
}

}  // namespace

void HandleEnvironmentVariable(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const std::string value = EnvironmentVariable(context.options, PayloadText(request));
  if (value.empty()) {
    reply.status = ERROR_ENVVAR_NOT_FOUND;
    return;
  }
  SetPayloadTexts(reply, {value});
}
