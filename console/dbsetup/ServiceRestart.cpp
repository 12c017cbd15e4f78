/*
 * Finds the machine that holds the database and restarts the service there by running the base
 * directory's netsvc program twice, first to stop and then to start. Each run is waited for in a
 * local event loop with a time limit. The console keeps dispatching events meanwhile but does not
 * continue until the run ends or is killed.
 */
#include "console/dbsetup/ServiceRestart.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include "console/util/system/LoggedOnUser.h"
#include "platform/fs/paths/path_map.h"
#include "platform/odbc/connect/server_address.h"

namespace quillane {
namespace {

// The longest a stop or a start may take: the service host waits up to 20
// seconds for its client communications to end.
constexpr int kNetsvcLimitMs = 90000;

// One run of netsvc to its end, dispatching window messages meanwhile.
bool RunNetsvc(const QString& program, const QStringList& arguments) {
  QProcess process;
  // The child's output goes straight to the console's own stdout and stderr.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted()) return false;
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kNetsvcLimitMs, &loop, &QEventLoop::quit);
  // The loop ends when the process finishes or the 90-second limit passes; a process that has
  // already ended skips the loop.
  if (process.state() != QProcess::NotRunning) loop.exec();
  // A process still running after the limit is killed, reaped, and counts as a failure.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  // Success needs a normal exit with exit code zero.
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::wstring ThisMachine() {
  std::wstring name;
  // Falls back to localhost when the computer name cannot be read.
  return GetLocalComputerName(name) ? name : L"localhost";
}

}  // namespace

std::wstring DatabaseMachine(int databaseType, std::wstring_view server) {
  std::wstring machine;
  if (databaseType == DBCONNECT_POSTGRESQL) {
    machine = tolmira::odbc::parse_server_text(server).address.host;
  } else if (server.starts_with(L"\\\\")) {
    const std::wstring_view rest = server.substr(2);
    // A share path \\FILESRV\data\db gives FILESRV; a local path leaves machine empty, so this
    // machine is used.
    machine = std::wstring(rest.substr(0, rest.find(L'\\')));
  }
  if (machine.empty()) machine = ThisMachine();
  return L"\\\\" + machine;
}

bool RestartServiceOn(const std::wstring& baseDir, const std::wstring& machine) {
  const auto folder = tolmira::fs::map_path(tolmira::fs::PathText(baseDir));
  const QString program = folder ? QString::fromStdString((*folder / "netsvc").string()) : QString("netsvc");
  const QString service = QString::fromStdWString(std::wstring(kRestartedService));
  const QString target = QString::fromStdWString(machine);
  const bool stopped = RunNetsvc(program, {service, target, "/stop"});
  // The start runs even when the stop failed; the result is true only when both succeeded.
  const bool started = RunNetsvc(program, {service, target, "/start"});
  return stopped && started;
}

}  // namespace quillane
