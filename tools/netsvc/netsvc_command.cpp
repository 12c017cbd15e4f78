/*
 * Does the work of netsvc apart from its process. run checks the three arguments and refuses any
 * machine that IsThisMachine rejects. It then calls the service layer's stop or start and maps the
 * result to a message and an exit status. IsThisMachine compares the lower-cased name with the
 * loopback forms and with the host name, both with and without its domain.
 */
#include "tools/netsvc/netsvc_command.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/service/service_process.h"
#include "platform/text/text.h"

namespace tolmira::netsvc {
namespace {

constexpr std::string_view kUsageText = "usage: netsvc SERVICE \\\\MACHINE /stop|/start\n";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string HostName() {
  char name[256] = {};
  // Passing one less than the buffer size keeps the last byte zero, so the name stays terminated
  // even when gethostname cuts it short.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return lower(name);
}

// The text of a result, for the message of a failure.
std::string ResultText(LONG result) {
  switch (result) {
    case ERROR_SERVICE_DOES_NOT_EXIST: return "the service is not installed";
    case service::ERROR_SERVICE_NOT_ACTIVE: return "the service is not running";
    case ERROR_SERVICE_ALREADY_RUNNING: return "the service is already running";
    case ERROR_BAD_PATHNAME: return "the service's program cannot be run";
    case service::ERROR_SERVICE_REQUEST_TIMEOUT: return "the service did not answer in time";
    default: return "error " + std::to_string(result);
  }
}

}  // namespace

bool IsThisMachine(std::string_view machine) {
  const std::string name = lower(machine);
  if (name == "." || name == "localhost" || name == "::1" || name.starts_with("127.")) return true;
  const std::string host = HostName();
  // Without a host name, only the loopback forms above are accepted.
  if (host.empty()) return false;
  // With no '.', find gives npos and substr keeps the whole name.
  const std::string shortHost = host.substr(0, host.find('.'));
  return name == host || name == shortHost;
}

int run(const std::vector<std::string>& args, std::string& output, std::string& error) {
  // "\\\\" in the source is two backslashes. An argument of only those two is rejected, so the
  // machine name is never empty.
  if (args.size() != 3 || !args[1].starts_with("\\\\") || args[1].size() == 2) {
    error = kUsageText;
    return kUsage;
  }
  const std::string& serviceName = args[0];
  const std::string machine = args[1].substr(2);
  // The action is lower-cased, so "/STOP" is accepted as well.
  const std::string action = lower(args[2]);
  if (action != "/stop" && action != "/start") {
    error = kUsageText;
    return kUsage;
  }
  if (!IsThisMachine(machine)) {
    error = "netsvc: " + machine + " is another machine; netsvc controls only the services of this machine (" +
            HostName() + ")\n";
    return kFailed;
  }
  const std::wstring name = text::widen(serviceName);
  const bool stop = action == "/stop";
  const LONG result = stop ? service::stop_service(name) : service::start_service(name);
  if (result != ERROR_SUCCESS) {
    error = "netsvc: the " + serviceName + " service could not be " + (stop ? "stopped" : "started") + ": " +
            ResultText(result) + "\n";
    return kFailed;
  }
  output = "The " + serviceName + " service was " + (stop ? "stopped" : "started") + " successfully.\n";
  return kSucceeded;
}

}  // namespace tolmira::netsvc
