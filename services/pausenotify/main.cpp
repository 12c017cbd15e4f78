// Holdvane: runs once on a terminal after the restart that a script asked
// for, and tells the waiting server thread that the terminal is back.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/agent/holdvane_packet.h"
#include "services/pausenotify/holdvane_parameters.h"
#include "services/pausenotify/holdvane_report.h"
#include "services/pausenotify/holdvane_status_log.h"
#include "services/pausenotify/holdvane_terminal.h"

namespace {

// The program has no window: its message boxes are written to standard
// output, caption first.
void ShowBox(const char* caption, const std::string& text) { std::printf("[%s]\n%s\n", caption, text.c_str()); }

// The listener's port: 44955, unless TOLMIRA_HOLDVANE_PORT (set by tests)
// names another.
std::uint16_t ListenerPort() {
  const char* forced = std::getenv("TOLMIRA_HOLDVANE_PORT");
  if (forced == nullptr) return kHoldvanePort;
  const long port = std::strtol(forced, nullptr, 10);
  return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : kHoldvanePort;
}

}  // namespace

int main(int argc, char** argv) {
  const HoldvaneCommandLine commandLine = ParseHoldvaneCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (commandLine.help) {
    ShowBox(kHoldvaneCaption, HoldvaneHelpText());
    return 1;
  }
  HoldvaneParameters parameters = ReadPauseFile(kHoldvanePauseFile);
  ApplyCommandLine(parameters, commandLine);
  if (commandLine.display) {
    ShowBox(kHoldvaneParameterCaption, HoldvaneParameterText(parameters));
    return 1;
  }

  HoldvaneTerminal terminal;
  std::string macError;
  terminal.mac = TerminalMac(macError);
  if (!macError.empty()) ShowBox("Error", macError);
  terminal.vendorId = TerminalVendorId();

  const HoldvaneStatusLog log(kHoldvanePauseFile, commandLine.verbose);
  return SendHoldvaneReport(parameters, terminal, ListenerPort(), log, commandLine.verbose);
}
