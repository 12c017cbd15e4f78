/*
 * Dispatches a command by its two-letter code. The code is looked up in a fixed table without
 * regard to case, the call is traced to the debug log and the debugger trace, and the handler gets
 * the MAC text, command and error record. An unknown code is described in the error record instead
 * and returns 0.
 */
#include "mgmt/commands/handlers/ProcCommand.h"

#include <cstring>
#include <string>

#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/handlers/CommandTrace.h"
#include "mgmt/commands/rpc/DebuggerTrace.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::field_view;

constexpr int kMgtUnknownCommand = 1000;

struct CommandEntry {
  const char* code;
  CommandHandler handler;
};

// Looked up from the top.
constexpr CommandEntry kCommandTable[] = {
    {"DS", DSProc},  {"WL", WLProc},  {"LU", LUProc},  {"SF", SFProc},  {"GF", GFProc},  {"DF", DFProc},
    {"CO", COProc},  {"CI", CIProc},  {"CR", CRProc},  {"RB", RBProc},  {"CV", CVProc},  {"SD", SDProc},
    {"SC", SCProc},  {"SN", SNProc},  {"AO", AOProc},  {"DX", DXProc},  {"LP", LPProc},
};

// A linear search that stops at the first entry whose code matches.
const CommandEntry* FindCommand(std::string_view code) {
  for (const CommandEntry& entry : kCommandTable) {
    if (SameWord(code, entry.code)) return &entry;
  }
  return nullptr;
}

}  // namespace

int RunProcCommand(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  using tolmira::text::format;
  // The record is cleared before dispatch, so handlers such as DS and DX that read err->code see
  // only errors from their own calls.
  if (err != nullptr) std::memset(err, 0, sizeof *err);
  // A null MAC becomes empty text, so every handler gets a non-null pointer.
  const std::string mac = macText != nullptr ? macText : "";
  const std::string code(field_view(cmd->code));
  const std::string delimiter(field_view(cmd->delimiter));
  const std::string params = cmd->params != nullptr ? cmd->params : "";

  if (const CommandEntry* entry = FindCommand(code)) {
    const std::string trace =
        format("ProcCommand:\r\nCalling: %s\r\nMAC Addr: %s\r\nCommand: %s \r\nDelimiter: %s\r\nParameters: %s",
               entry->code, mac, code, delimiter, TracedParameters(code, delimiter, params));
    DebugLog(trace.c_str());
    DebuggerTrace(trace);
    return entry->handler(mac.c_str(), cmd, err);
  }
  const std::string text = format("Unknown ProcCommand:\r\nMAC Addr: %s\r\nCommand: %s \r\nDelimiter: %s\r\nParameters: %s",
                                  mac, code, delimiter, params);
  SetError(err, kErrorTypeMgt, kMgtUnknownCommand, text.c_str(), text.c_str());
  return 0;
}
