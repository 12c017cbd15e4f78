// Management scripts: every [Script] line goes to the management library's
// ProcCommand instead of an agent.

#include "services/ipclient/script/pv_mgt_obj.h"

#include <optional>
#include <string>
#include <vector>

#include "common/password_scrambler.h"
#include "common/token_list.h"
#include "mgmt/commands/Dunfrel.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "services/common/service_log.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/script/script_file.h"
#include "services/ipclient/script/script_line_parser.h"

namespace text = tolmira::text;

namespace {

constexpr const wchar_t* kTokenSeparator = L"\"";

// The arguments of a line up to the first one that cannot be parsed.
void AddArguments(CTokenList& tokens, const wchar_t* cursor, std::wstring_view scriptPath, RegrootForm form) {
  std::wstring argument;
  while (ParseArgument(cursor, argument, scriptPath, form) == kArgumentParsed) tokens.Add(argument, true);
}

}  // namespace

int PV_MGT_Obj::PivoExecScript(const wchar_t* mac, const wchar_t* scriptPath, int skipQueries, wchar_t* message,
                               int messageSize, wchar_t** broadcastList, tag_CLIENTINFO* client) {
  m_mgtBroadcastList = broadcastList;
  text::copy_bounded(m_mgtMac, mac);
  m_mgtClient = client;
  // The library learns the terminal's family from its record, so that it
  // asks the terminal in its own family first.
  if (client != nullptr) MGTSetKnownClient(m_mgtMac, client->OS);
  const int result = pvparse(scriptPath, skipQueries, message, messageSize);
  m_mgtBroadcastList = nullptr;
  m_mgtClient = nullptr;
  return result;
}

int PV_MGT_Obj::pvparse(const wchar_t* scriptPath, int, wchar_t* message, int messageSize) {
  const std::wstring path = scriptPath != nullptr ? scriptPath : L"";
  CSectionReader reader;
  // A section without lines is not a failure for a management script.
  if (const std::optional<int> ended = ReadScriptLines(path, reader, kScriptSucceeded, message, messageSize)) {
    return *ended;
  }

  const RegrootForm regroot = RegrootFormFor(GetProtocolVersion());
  CTokenList tokens;
  tokens.SetSeparator(kTokenSeparator);
  int lineNumber = 0;
  for (bool more = true; more; more = reader.Next() != 0) {
    ++lineNumber;
    tokens.Clear();
    CommandStructW command{};
    ErrorStructW error{};
    const wchar_t* line = reader.GetCurrent();
    if (IsBlankScriptLine(line)) continue;

    const ScriptLineHead head = SplitScriptLine(line);
    const bool sendFile = head.command == L"SF";
    const bool getFile = head.command == L"GF";
    if (sendFile || getFile) {
      const GlobalTransferSettings global = GetGlobalTransferSettings();
      FileTransferInfo transfer{global.deliveryType, global.ftpServer, global.ftpUser, global.ftpPassword};
      if (sendFile) transfer = EffectiveFileTransferInfo();
      tokens.Add(transfer.deliveryType, true);
      tokens.Add(transfer.server, true);
      tokens.Add(transfer.user, true);
      tokens.Add(ScramblePassword(transfer.password), true);
    }
    AddArguments(tokens, head.afterCommand, path, regroot);
    // The code as written for the general form: the text before the
    // arguments, whatever its case.
    const std::wstring& code = sendFile || getFile ? head.command : head.written;
    text::copy_bounded(command.code, std::wstring_view(code));
    text::copy_bounded(command.delimiter, std::wstring_view(kTokenSeparator));
    std::wstring parameters = tokens.Join();
    command.params = parameters.data();

    int processed = 0;
    LogMessage(LogLevel::debug, L"MGT::ProcCommand in PV_MGT_Obj::pvparse cmd: %s", code);
    try {
      processed = ProcCommand(m_mgtMac, &command, &error);
    } catch (...) {
      WriteScriptMessage(message, messageSize, text::format(L"Unhandled exception in MGT while processing %s", code));
      return kScriptFailed;
    }
    LogMessage(LogLevel::debug, L"Back from MGT::ProcCommand in PV_MGT_Obj::pvparse cmd: %s", code);
    if (processed != 1) {
      WriteScriptMessage(message, messageSize,
                         text::format(L"Error on Line: %d - MGT Error Type: %d, Error Number: %d, Error Data: %s",
                                      lineNumber, error.type, error.code, text::field_view(error.text)));
      return kScriptFailed;
    }
  }
  return kScriptSucceeded;
}
