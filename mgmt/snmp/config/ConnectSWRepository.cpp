// The connection to the software repository's share.
#include <syslog.h>

#include <string>

#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/config/ShareConnection.h"
#include "platform/net/share/share_connection.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

// To the debug log and to the system log's debug level.
void Tell(const std::string& message) {
  DebugLog(message.c_str());
  syslog(LOG_DEBUG, "Cobbrel: %s", message.c_str());
}

}  // namespace

extern "C" int ConnectSWRepository(InitStruct* init, ErrorStruct* err) {
  using tolmira::text::field_view;
  using tolmira::text::format;
  // A null init reads as empty settings, so its empty path takes the local branch.
  static const InitStruct kNoSettings{};
  const InitStruct& settings = init != nullptr ? *init : kNoSettings;
  const std::string_view path = field_view(settings.SWREPPATH);
  // Only a path that begins with two backslashes is connected as a share; any other path counts as
  // local and succeeds without a connection.
  if (!path.starts_with("\\\\")) {
    Tell(format("ConnectSWRepository: Connected to specified local resource: %s\r\n", path));
    return 1;
  }

  // The user and password fields are widened before they are handed to the share connection.
  const LONG result = tolmira::net::add_share_connection(
      tolmira::fs::PathText(path), tolmira::text::widen(field_view(settings.SWREPUSR)),
      tolmira::text::widen(field_view(settings.SWREPPWD)), tolmira::net::CONNECT_UPDATE_PROFILE);
  // Success, an already assigned connection and a remembered device all return 1 with a debug
  // message; any other code is logged and returned in err with the system error type, the same
  // text serving as both messages.
  switch (result) {
    case ERROR_SUCCESS:
      Tell(format("ConnectSWRepository: Connected to specified remote resource: %s\r\n", path));
      return 1;
    case ERROR_ALREADY_ASSIGNED:
      Tell(format("ConnectSWRepository: %s - %s\r\n", path,
                  "ConnectSWRepository: Already connected to specified resource"));
      return 1;
    case ERROR_DEVICE_ALREADY_REMEMBERED:
      Tell(format("ConnectSWRepository: %s - %s\r\n", path,
                  "ConnectSWRepository: Attempted reassignment of remembered device"));
      return 1;
    default: {
      const std::string message = format("ConnectSWRepository: %s - ConnectSWRepository: error = %d\r\n", path,
                                         static_cast<int>(result));
      Tell(message);
      SetError(err, kErrorTypeSystem, result, message.c_str(), message.c_str());
      return 0;
    }
  }
}
