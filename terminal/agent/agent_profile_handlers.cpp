// Requests on INI files of the terminal.

#include "platform/base/win_types.h"
#include "platform/profile/profile.h"
#include "terminal/agent/agent_handlers.h"

namespace profile = tolmira::profile;

void HandleGetProfile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const std::string section = PayloadText(request, 0);
  const std::string key = PayloadText(request, 1);
  const auto file = context.disk.Resolve(PayloadText(request, 2));
  if (!file) {
    reply.status = ERROR_ACCESS_DENIED;
    return;
  }
  // A missing key reads as the default; no value can equal two different
  // defaults, so a second read tells a missing key from a stored one.
  const std::string value = profile::read_string(*file, section, key, "\x01", kAgentPayloadSize);
  if (value == "\x01" && profile::read_string(*file, section, key, "\x02") == "\x02") {
    reply.status = ERROR_FILE_NOT_FOUND;
    return;
  }
  SetPayloadTexts(reply, {value});
}
