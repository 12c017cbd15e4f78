// Requests on INI files of the terminal.

#include <system_error>

#include "platform/base/win_types.h"
#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "terminal/agent/handlers/agent_handlers.h"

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

void HandleSetProfile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto file = context.disk.Resolve(PayloadText(request, 2));
  if (!file) {
    reply.status = 1;
    return;
  }
  // The server knows one failure of this request: status 1.
  const LONG written = profile::write_string(tolmira::fs::PathText(*file), PayloadText(request, 0),
                                             PayloadText(request, 1), PayloadText(request, 3));
  if (written != ERROR_SUCCESS) reply.status = 1;
}

void HandleDeleteIniSection(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // The file, then the section to remove from it.
  constexpr std::int32_t kCannotOpen = 1;
  constexpr std::int32_t kWriteFailed = 2;
  const auto file = context.disk.Resolve(PayloadText(request, 0));
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) {
    reply.status = kCannotOpen;
    return;
  }
  const std::wstring section = tolmira::text::widen(PayloadText(request, 1));
  if (profile::delete_section(tolmira::fs::PathText(*file), section) != ERROR_SUCCESS) reply.status = kWriteFailed;
}
