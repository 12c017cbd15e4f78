// A message shown on the terminal's screen.
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/NostelErrors.h"
#include "mgmt/termcfg/terminal/TerminalMessage.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"
#include "platform/net/local_address.h"

extern "C" int SendMessageTerminal(MacIpEntry* unit, InitStruct* init, const char* text, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr) return 0;
  // An empty message is refused with kNostelEmptyMessage before any request to the terminal is
  // made.
  if (text == nullptr || *text == '\0') {
    ReportNostelError(err, kNostelEmptyMessage, kEmptyMessageText, nullptr);
    return 0;
  }
  TerminalRequest request(unit, init, err);
  if (request.SetTrapServerFirst("SendMessageTerminal") == 0) return 0;
  // The text sent carries the name of this process's user and of this host, combined by
  // ComposeTerminalMessage; the result is that of the SET.
  const std::string message = ComposeTerminalMessage(ProcessUserName(), tolmira::net::local_host_name(), text);
  return request.Set("EntOidAdminMessage", message);
}
