// The thread entry of the TFTP boot server.
#include "services/tftp/tftp.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "common/registry_access.h"
#include "common/service_config_names.h"
#include "platform/fs/paths/path_map.h"
#include "platform/tftp/tftp_server.h"
#include "services/common/service_log.h"
#include "services/common/service_log_rate.h"

namespace {

// The server is handed this flag and polls it; SetTFTPExitFlag may set it from another thread.
std::atomic<bool> exitFlag{false};

constexpr const wchar_t* kRootPathValue = config_names::kTftpRootPathValue;

// The listening port: 69, or TOLMIRA_TFTP_PORT in tests.
std::uint16_t ListeningPort() {
  const char* text = std::getenv("TOLMIRA_TFTP_PORT");
  if (text == nullptr) return tolmira::tftp::kTftpPort;
  const std::string_view digits(text);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // A partial parse ("69x"), empty text, 0 and anything above 65535 (such as "70000") all fall
  // back to the standard port.
  if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 0xFFFF) {
    return tolmira::tftp::kTftpPort;
  }
  return static_cast<std::uint16_t>(port);
}

}  // namespace

void SetTFTPExitFlag(bool flag) { exitFlag.store(flag); }

unsigned int tftp_service(void* hostWindow) {
  // Log settings come before the first LogMessage, so even the start line reaches the host window
  // under the right component and report level.
  SetLogHwnd(TftpHostWindow(hostWindow));
  SetLogComponentId(LOG_COMPONENT_TFTP);
  SetLogRegKey(config_names::kServiceRootKey);
  SetLogRegValue(config_names::kTftpReportLevelValue);
  LogMessage(LogLevel::status, L"Tolmira TFTP server starting up");

  std::wstring rootPath;
  const std::wstring key = std::wstring(config_names::kServiceRootKey) + L"\\" + config_names::kTftpSubkey;
  // A missing or empty root path stops the thread with 1 before anything is bound.
  if (!ReadRegString(tolmira::registry::Key(tolmira::registry::HKEY_LOCAL_MACHINE), key, kRootPathValue, rootPath,
                     kRegStringChars) ||
      rootPath.empty()) {
    LogError(L"No TFTP root path in the registry; the TFTP server does not start.");
    return 1;
  }
  // A root that map_path cannot map also ends the thread with 1.
  const auto root = tolmira::fs::map_path(rootPath);
  if (!root) {
    LogError(L"TFTP root path %s cannot be used.", rootPath);
    return 1;
  }
  // Every line of the server is one a stranger can cause: each kind is
  // written at a bounded rate.
  ServiceLogRate rate;
  tolmira::tftp::TftpServer server(
      *root, ListeningPort(), exitFlag, [&rate](int level, tolmira::tftp::TftpLogKind kind, std::wstring_view line) {
        // Lines above the report level are dropped before the rate limiter sees them, so they use
        // up none of its allowance.
        if (level > GetReportLevel()) return;
        // admit yields the count of lines left out when this line may be written, and nothing when
        // it is suppressed.
        if (const auto leftOut = rate.admit(static_cast<int>(kind))) {
          LogMessage(static_cast<LogLevel>(level), L"%s", ServiceLogRate::with_left_out(line, *leftOut));
        }
      });
  // A bind failure returns 2, setting it apart from the configuration failures that return 1.
  if (const int error = server.bind()) {
    LogError(L"Could not bind the TFTP port %u: %s; the TFTP server does not start.", ListeningPort(),
             std::generic_category().message(error));
    return 2;
  }
  LogMessage(LogLevel::status, L"TFTP server serving %s on port %u (%u transfers at a time)", rootPath,
             ListeningPort(), server.places());
  // serve blocks until the exit flag is set.
  server.serve();
  LogMessage(LogLevel::status, L"TFTP server shutting down");
  return 0;
}
