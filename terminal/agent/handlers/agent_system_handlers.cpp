// Requests about the terminal's system.

#include <sys/sysinfo.h>

#include <chrono>
#include <cstring>
#include <limits>

#include "platform/base/win_types.h"
#include "platform/text/text.h"
#include "protocol/agent/agent_codes.h"
#include "terminal/agent/handlers/agent_handlers.h"
#include "terminal/agent/terminal/child_process.h"
#include "terminal/agent/terminal/terminal_command.h"

namespace {

// A program started for the server is given this long to end, so that its
// failure can be reported; one that runs longer goes on after the reply.
constexpr std::chrono::milliseconds kProgramWait{std::chrono::seconds(20)};

// The terminal's environment: what a terminal of the agent's kind has.
std::string EnvironmentVariable(const AgentOptions& options, const std::string& name) {
  if (IsWindowsOsKind(options.osKind) && options.osKind != AGENT_OS_95 &&
      tolmira::text::iequals(tolmira::text::widen(name), L"OS")) {
    return "Windows_NT";
  }
  if (!options.user.empty() && tolmira::text::iequals(tolmira::text::widen(name), L"USERNAME")) return options.user;
  if (IsWindowsOsKind(options.osKind) && tolmira::text::iequals(tolmira::text::widen(name), L"COMPUTERNAME")) {
    return options.name;
  }
  return {};
}

std::uint16_t Field(const AGENT_PACKET& packet, std::size_t index) {
  return static_cast<std::uint16_t>(packet.payload[2 * index] | (packet.payload[2 * index + 1] << 8));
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

void HandleReboot(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET&) {
  // Argument 1 shuts the terminal down instead.
  context.session->afterReply =
      request.argument == 1 ? AgentSessionState::AfterReply::shutDown : AgentSessionState::AfterReply::restart;
}

void HandleResetCpu(const AgentContext& context, const AGENT_PACKET&, AGENT_PACKET&) {
  context.session->afterReply = AgentSessionState::AfterReply::restart;
}

void HandleRamSize(const AgentContext&, const AGENT_PACKET&, AGENT_PACKET& reply) {
  // In kilobytes.
  struct sysinfo info {};
  if (sysinfo(&info) != 0) {
    reply.status = 1;
    return;
  }
  const unsigned long long kilobytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit / 1024;
  reply.argument = static_cast<std::int32_t>(
      std::min<unsigned long long>(kilobytes, std::numeric_limits<std::int32_t>::max()));
}

void HandleExecute(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // The command line runs in the top folder of the disk: a program it names
  // on the terminal's drive is that file of the disk, started with its
  // arguments; any other line runs in the shell.
  const std::string commandLine = PayloadText(request);
  if (commandLine.empty()) {
    reply.status = ERROR_INVALID_PARAMETER;
    return;
  }
  const auto command = TerminalCommand(context.disk, commandLine);
  if (!command) {
    reply.status = ERROR_FILE_NOT_FOUND;
    return;
  }
  const ChildOutcome outcome = RunChild(*command, context.disk.Root().string(), {}, kProgramWait);
  if (!outcome.started) {
    reply.status = ERROR_FILE_NOT_FOUND;
  } else if (outcome.exitCode && *outcome.exitCode != 0) {
    reply.status = *outcome.exitCode;
  }
}

void HandleSetSystemTime(const AgentContext&, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // The terminal's clock follows the machine it runs on; the agent only
  // checks the record it was sent.
  const std::uint16_t month = Field(request, 1);
  const std::uint16_t weekday = Field(request, 2);
  const std::uint16_t day = Field(request, 3);
  const bool valid = Field(request, 0) >= 1601 && month >= 1 && month <= 12 && weekday <= 6 && day >= 1 &&
                     day <= 31 && Field(request, 4) < 24 && Field(request, 5) < 60 && Field(request, 6) < 60 &&
                     Field(request, 7) < 1000;
  if (!valid) reply.status = ERROR_INVALID_PARAMETER;
}
