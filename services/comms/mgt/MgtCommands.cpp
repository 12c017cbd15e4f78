// The two-letter commands that real-time actions send to MGT clients.
#include <string>
#include <vector>

#include "common/token_list.h"
#include "platform/text/bounded_copy.h"
#include "services/common/service_log.h"
#include "services/comms/mgt/MgtGlue.h"
#include "services/comms/mgt/ServiceMgtRecords.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

int SendMgtCommand(const wchar_t* code, const tag_RTPENDINFO& row) {
  CTokenList arguments;
  arguments.Add(field_view(row.ARG1), true);
  arguments.Add(field_view(row.ARG2), true);
  arguments.Add(field_view(row.ARG3), true);
  const std::wstring& joined = arguments.Join();
  std::vector<wchar_t> parameters(joined.begin(), joined.end());
  // The buffer is padded with nulls, or cut, to the joined length and then terminated; it must
  // outlive ProcCommand, which reads it through command.params.
  parameters.resize(arguments.GetJoinedLength(), L'\0');
  parameters.push_back(L'\0');

  const std::wstring_view codeText(code != nullptr ? code : L"");
  CommandStructW command{};
  // Only the first two characters of the code are sent; a null code sends an empty one.
  copy_bounded(command.code, codeText.substr(0, 2));
  copy_bounded(command.delimiter, std::wstring_view(arguments.GetSeparator()));
  command.params = parameters.data();

  ErrorStructW err{};
  LogMessage(LogLevel::debug, L"Calling MGT::ProcCommand() for: %s", codeText);
  const int result = ProcCommand(row.CLMACADD, &command, &err);
  LogMessage(LogLevel::debug, L"Returning from calling MGT::ProcCommand() for: %s", codeText);
  // 1 is success; any other result logs the library's error record and is returned unchanged.
  if (result != 1) {
    LogMessage(LogLevel::activity, L"MGT Error Type: %d, Error Number: %d, ErrorData: %s", err.type, err.code,
               field_view(err.text));
  }
  return result;
}

int WakeMgtClient(const tag_RTPENDINFO& row) {
  // The command's result is only logged by SendMgtCommand; the caller always gets 0.
  SendMgtCommand(L"WL", row);
  return 0;
}

void KnowMgtClient(const tag_CLIENTINFO& client) { MGTSetKnownClient(client.CLMACADD, client.OS); }
