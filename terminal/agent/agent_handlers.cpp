/*
 * Maps request commands to handlers by a linear search of a fixed five-entry table. A command not
 * in the table yields null, which the caller must check before calling.
 */
#include "terminal/agent/agent_handlers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "services/ipclient/agent_codes.h"

namespace {

// Adding a handler needs both a new entry and a larger array size.
constexpr std::array<std::pair<std::int32_t, AgentHandler>, 5> kHandlers = {{
    {AGENT_DELETE_FILE, HandleDeleteFile},
    {AGENT_GET_PROFILE, HandleGetProfile},
    {AGENT_EXPORT_REGISTRY, HandleExportRegistry},
    {AGENT_ENVIRONMENT_VARIABLE, HandleEnvironmentVariable},
    {AGENT_GET_REGISTRY_VALUE, HandleGetRegistryValue},
}};

}  // namespace

AgentHandler FindAgentHandler(std::int32_t command) {
  const auto found = std::find_if(kHandlers.begin(), kHandlers.end(),
                                  [command](const auto& entry) { return entry.first == command; });
  return found == kHandlers.end() ? nullptr : found->second;
}
