// The real-time command loop: RTPEND rows taken one by one and carried out.
#include "common/waits.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/comms/boot/BootImage.h"
#include "services/comms/realtime/ClientInfo.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/realtime/RealTime.h"
#include "services/comms/RepositoryShare.h"
#include "services/comms/Tremick.h"
#include "services/dbif/Vosk.h"

namespace {

// After this many passes on one handle the database is closed and reopened; the counter restarts
// at each open.
constexpr int kPassesPerConnection = 100;

void ActionStarted(const tag_RTPENDINFO& command) { LogMessage(LogLevel::activity, L"Action: %s", command.ACTION); }
void ActionComplete(const tag_RTPENDINFO& command) {
  LogMessage(LogLevel::debug, L"Action: %s complete", command.ACTION);
}

// A service-wide action; false when the command names none.
bool CarryOutServiceAction(long db, const tag_RTPENDINFO& command) {
  using tolmira::text::iequals;
  const std::wstring_view action = command.ACTION;
  // GetClientInfo logs its own start line, naming the MAC, and returns before the shared
  // completion log at the end.
  if (iequals(action, L"GetClientInfo")) {
    LogMessage(LogLevel::activity, L"Action: %s for %s", command.ACTION, command.CLMACADD);
    HandleGetClientInfo(db, command.CLMACADD);
    ActionComplete(command);
    return true;
  }
  if (iequals(action, L"RebuildBootFloppy")) {
    ActionStarted(command);
    RefreshRunParameters(db);
    // The floppies are rebuilt only while the repository share is connected, connecting once if it
    // is not. The command counts as handled either way, but completion is logged only after a
    // rebuild.
    if (IsShareConnected() || ConnectRepositoryShare(db)) {
      RebuildBootFloppies(db);
      ActionComplete(command);
    }
    return true;
  }
  if (iequals(action, L"DiscoverClients")) {
    ActionStarted(command);
    DiscoverClients(db, command.ARG1, command.ARG2);
  } else if (iequals(action, L"UpdatePollingInterval")) {
    ActionStarted(command);
    GetParameter(db, 0, 0);
  } else if (iequals(action, L"RefreshSubnets")) {
    ActionStarted(command);
    RebuildSubnetList(db);
  } else if (iequals(action, L"RefreshParameters")) {
    ActionStarted(command);
    RefreshRunParameters(db);
  } else if (iequals(action, L"PauseScripts")) {
    ActionStarted(command);
    PauseScripts(db, false);
  } else {
    // An unknown action name is not handled here; CarryOutCommand then passes it to the client
    // actions.
    return false;
  }
  ActionComplete(command);
  return true;
}

}  // namespace

void CarryOutCommand(long db, const tag_RTPENDINFO& command, std::unique_ptr<PV_IP_Obj>& object) {
  if (!CarryOutServiceAction(db, command)) CarryOutClientAction(db, command, object);
}

unsigned int RunRealTimeLoop(tolmira::window::HWND host, const ServiceConnection& connection, long& db) {
  std::unique_ptr<PV_IP_Obj> object;
  int passes = 0;
  while (!IsRealTimeStopped()) {
    AbortableSleep(static_cast<DWORD>(GetRealTimePeriod()));
    // The previous command's object is released only after the sleep, so it lives through the wait
    // until the next pass.
    object.reset();
    // The flag is tested again after the sleep, so a stop during the wait takes no further
    // command.
    if (IsRealTimeStopped()) break;

    ++passes;
    if (db != 0 && passes >= kPassesPerConnection) {
      DB_CloseDatabase(db);
      db = 0;
    }
    // Also reached when the caller passed in 0. On failure, 20 is returned with db left 0.
    if (db == 0) {
      tag_DBINFO record = connection.record;
      db = DB_OpenDatabase(&record);
      if (db == 0) {
        LogError(L"RT polling: unable to open %s: %s", connection.description, DB_GetLastError());
        return 20;
      }
      LogMessage(LogLevel::trace, L"Opened/Re-opened DB for real-time polling");
      passes = 0;
    }

    tag_RTPENDINFO command;
    const int taken = DB_GetCommand(db, &command);
    // The tray state is sent on every pass, whether or not a command was taken.
    const WPARAM trayState = IsShareConnected() ? 0 : kTrayShareNotConnected;
    tolmira::window::SendMessage(host, WM_TRAY_STATE, trayState, static_cast<LPARAM>(trayState));
    // -1 is a read error and 1 a taken command; any other value means nothing was pending.
    if (taken == -1) {
      LogMessage(LogLevel::always, L"DB_GetCommand() error: %s", DB_GetLastError());
    } else if (taken == 1) {
      CarryOutCommand(db, command, object);
    }
  }
  return 0;
}
