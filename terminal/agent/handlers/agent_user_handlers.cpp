// Requests about the user logged on at the terminal.

#include "platform/base/win_types.h"
#include "terminal/agent/handlers/agent_handlers.h"

namespace {

// The status the server knows for "no user is logged on".
constexpr std::int32_t kNoUser = 1;
// A terminal without a screen answers every question with "continue".
constexpr std::int32_t kAnswerContinue = 0;

}  // namespace

void HandleQueryUser(const AgentContext& context, const AGENT_PACKET&, AGENT_PACKET& reply) {
  if (context.options.user.empty()) {
    reply.status = kNoUser;
    return;
  }
  reply.argument = kAnswerContinue;
}

void HandleLockOutUser(const AgentContext& context, const AGENT_PACKET&, AGENT_PACKET&) {
  context.session->userLockedOut = true;
}

void HandleCancelLockout(const AgentContext& context, const AGENT_PACKET&, AGENT_PACKET&) {
  context.session->userLockedOut = false;
}

void HandleImpersonate(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // The first text names the user to act as.
  if (PayloadText(request, 0).empty()) {
    reply.status = ERROR_INVALID_PARAMETER;
    return;
  }
  context.session->impersonating = true;
}

void HandleCancelImpersonation(const AgentContext& context, const AGENT_PACKET&, AGENT_PACKET&) {
  context.session->impersonating = false;
}

void HandleUserName(const AgentContext& context, const AGENT_PACKET&, AGENT_PACKET& reply) {
  if (context.options.user.empty()) {
    reply.status = kNoUser;
    return;
  }
  SetPayloadTexts(reply, {context.options.user});
}

void HandleAppdataFolder(const AgentContext& context, const AGENT_PACKET&, AGENT_PACKET& reply) {
  if (context.options.user.empty()) {
    reply.status = kNoUser;
    return;
  }
  const std::string folder = "C:\\Documents and Settings\\" + context.options.user + "\\Application Data";
  if (!SetPayloadTexts(reply, {folder})) reply.status = ERROR_MORE_DATA;
}
