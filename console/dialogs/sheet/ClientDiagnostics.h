#pragma once
// The diagnostics of one client: a temporary client script on the MASTER
// repository share runs the terminal's system report program and sends its
// report back, queued as a real-time command for the client-communications
// service. The work waits for the report (or the service's ".err" reply)
// while the console goes on, and ends early when the page closes.
#include <QPointer>
#include <string>

namespace quillane {

class CPageClientProperties4;

// The script's text (CR LF line ends are added when it is written).
std::wstring DiagnosticsScript(const std::wstring& terminalFile, const std::wstring& reportFile);
// The number of 100 ms steps the work waits for the report.
int DiagnosticsWaitSteps(int clientInfoTimeout);
// Runs the whole work for the page's client, on the console's thread.
void GatherClientDiagnostics(QPointer<CPageClientProperties4> page);

}  // namespace quillane
