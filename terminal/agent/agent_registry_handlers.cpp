// Requests on the terminal's registry.

#include <vector>
#include <fstream>

#include "platform/text/text.h"
#include "terminal/agent/agent_handlers.h"
#include "terminal/agent/terminal_registry.h"

// Answers two registry requests, each reading its names from the payload's texts and ending early
// with the failing code in reply.status. HandleExportRegistry exports the key named by the second
// text into the file named by the first. HandleGetRegistryValue reads the value named by a key and
// a value name, then packs the value's type, number and texts into the reply.
void HandleExportRegistry(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto file = context.disk.Resolve(PayloadText(request, 0));
  if (!file) {
    reply.status = ERROR_ACCESS_DENIED;
    return;
  }
  std::string exported;
  // The file is opened only after the export succeeds, so a failed export leaves a file already
  // there untouched.
  const LONG read = ExportTerminalKey(tolmira::text::widen(PayloadText(request, 1)), exported);
  if (read != ERROR_SUCCESS) {
    reply.status = read;
    return;
  }
  std::ofstream out(*file, std::ios::binary | std::ios::trunc);
  out << exported;
  out.close();
  // Checked after close so that bytes failing to flush at close also give ERROR_CANTWRITE.
  if (!out) reply.status = ERROR_CANTWRITE;
}

void HandleGetRegistryValue(const AgentContext&, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const TerminalRegistryValue value = ReadTerminalValue(tolmira::text::widen(PayloadText(request, 0)),
                                                        tolmira::text::widen(PayloadText(request, 1)));
  if (value.error != ERROR_SUCCESS) {
    reply.status = value.error;
    return;
  }
  // The reply names the type the value has; the server checks it against
  // the one it asked for.
  reply.argument = static_cast<std::int32_t>(value.type);
  reply.count = static_cast<std::int32_t>(value.number);
  const std::vector<std::string_view> texts(value.texts.begin(), value.texts.end());
  // Texts too long for the payload give ERROR_MORE_DATA, with argument and count already set.
  if (!SetPayloadTexts(reply, texts)) reply.status = ERROR_MORE_DATA;
}
