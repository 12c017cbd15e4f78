// The real-time actions on one client: reboot, wake-up and scripts.
#include <algorithm>
#include <chrono>
#include <future>
#include <list>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/password_scrambler.h"
#include "common/waits.h"
#include "platform/fs/files/file_ops.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/realtime/ClientInfo.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/mgt/MgtGlue.h"
#include "services/comms/realtime/RealTime.h"
#include "services/dbif/Vosk.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/script/pv_mgt_obj.h"
#include "services/ipclient/discovery/wake_on_lan.h"

using tolmira::text::copy_bounded;
using tolmira::text::iequals;

namespace {

// A script's failure text, logged and written to its reply file whole: a
// failed fetch names the file, the server and what the terminal was told,
// which a path alone can take 260 characters of.
constexpr int kScriptErrorChars = 2048;
// EndWakeThreads gives each unfinished wake thread up to this long, one thread after another, so
// two stuck threads can hold g_wakeLock for about 30000 ms.
constexpr DWORD kWakeThreadEndMs = 15000;
// StartWakeClientThread keeps at most this many characters of the MAC text it hands to the thread.
constexpr std::size_t kWakeMacChars = 16;

// A broadcast list in the form the remote-operations library takes it:
// copies of the service's subnet texts and a null-terminated array of them.
class BroadcastCopy {
 public:
  // m_texts is declared before m_array, so it is filled before the loop takes pointers into its
  // strings. The pointers stay valid only while this object lives. An empty subnet list gives an
  // array holding just the terminating nullptr.
  BroadcastCopy() : m_texts(CopySubnetList()) {
    for (std::wstring& text : m_texts) m_array.push_back(text.data());
    m_array.push_back(nullptr);
  }
  wchar_t** Array() { return m_array.data(); }

 private:
  std::vector<std::wstring> m_texts;
  std::vector<wchar_t*> m_array;
};

// done becomes ready when WakeClientThread has finished, so the reaper can test it with a timeout
// before calling join, which would block.
struct WakeThread {
  std::shared_future<void> done;
  std::thread thread;
};

// g_wakeLock guards g_wakeThreads. A list is used so that erasing one entry while iterating leaves
// the other entries in place.
std::mutex g_wakeLock;
std::list<WakeThread> g_wakeThreads;

enum class ManagementKind { agent, mgt };

// The remote object of the client's management type; an unknown type is
// written back as "Agent".
ManagementKind ChooseObject(long db, tag_CLIENTINFO& client, std::unique_ptr<PV_IP_Obj>& object) {
  // The type is compared case-insensitively, so "mgt" and "MGT" both select the MGT object.
  const std::wstring_view type = client.MGMTTYPE;
  if (iequals(type, L"MGT")) {
    LogMessage(LogLevel::activity, L"MgmtType = MGT for %s", client.CLMACADD);
    object = std::make_unique<PV_MGT_Obj>();
    return ManagementKind::mgt;
  }
  if (iequals(type, L"Agent")) {
    LogMessage(LogLevel::activity, L"MgmtType = Agent for %s", client.CLMACADD);
  } else {
    LogMessage(LogLevel::activity, L"Unknown MgmtType: %s for %s", client.MGMTTYPE, client.CLMACADD);
    LogMessage(LogLevel::activity, L"Treating as Agent Type");
    // The corrected type is stored in the client's row, so later actions on this client take the
    // Agent path without logging the unknown type again.
    copy_bounded(client.MGMTTYPE, L"Agent");
    DB_SetClientInfo(db, &client, 0);
  }
  object = std::make_unique<PV_IP_Obj>();
  return ManagementKind::agent;
}

// The extension of a script path, with its period; empty when there is none.
std::wstring_view Extension(std::wstring_view path) {
  // A period that comes before the last slash belongs to a folder name. "C:\\a.b\\run" gives
  // empty, and "x\\job.SCR" gives ".SCR".
  const auto period = path.rfind(L'.');
  if (period == std::wstring_view::npos) return {};
  const auto slash = path.find_last_of(L"\\/");
  if (slash != std::wstring_view::npos && slash > period) return {};
  return path.substr(period);
}

// The reply file of a failed script: the path with ".err" in place of its
// extension, [SCRIPT_ERROR] ERROR=text, on one line.
void WriteScriptError(std::wstring_view path, std::wstring text) {
  // Line breaks and NULs become spaces so the value stays on one line of the reply file; an
  // embedded NUL would otherwise cut the text short.
  std::replace_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n' || c == L'\0'; }, L' ');
  // The extension is cut off and ".err" appended: "C:\\s\\job.tsp" becomes "C:\\s\\job.err", and a
  // path without an extension just gains ".err".
  const std::wstring replyFile = std::wstring(path.substr(0, path.size() - Extension(path).size())) + L".err";
  // A failed write is only logged; the script's result is not changed by it.
  const LONG written = tolmira::profile::write_string(replyFile, L"SCRIPT_ERROR", L"ERROR", text);
  if (written != ERROR_SUCCESS)
    LogMessage(LogLevel::always, L"Unable to write %s: error %d", replyFile, static_cast<int>(written));
}

void RunScript(long db, const tag_RTPENDINFO& command, tag_CLIENTINFO& client, PV_IP_Obj& object) {
  // While scripts are paused, a script command is dropped without any log entry.
  if (GetPauseState() != SCRIPTS_RUNNING) return;
  const std::wstring_view path = command.ACTION;
  const std::wstring_view extension = Extension(path);
  // Only two extensions run: ".scr" marks a temporary script that is deleted after it runs, and
  // ".tsp" a kept one. Any other action text is ignored here.
  const bool temporary = iequals(extension, L".scr");
  if (!temporary && !iequals(extension, L".tsp")) return;
  LogMessage(LogLevel::activity, L"RealTime script %s for %s", command.ACTION, command.CLMACADD);

  tag_SWREPINFO repository;
  // A temporary script is fetched from the MASTER repository, and a kept one from the repository
  // assigned to the client.
  if (temporary && !DB_GetSWRepInfo(db, L"MASTER", &repository)) {
    LogMessage(LogLevel::status, L"Unable to get the MASTER Repository information");
    return;
  }
  if (!temporary && !DB_GetClientSWRepInfo(db, command.CLMACADD, &repository)) {
    LogMessage(LogLevel::status, L"Unable to get the Repository information for mac: %s", command.CLMACADD);
    return;
  }
  // A password that cannot be unscrambled becomes an empty password instead of ending the run.
  object.SetFileTransferInfo(repository.FTPPATH, repository.FTPUSR,
                             UnscramblePasswordText(repository.FTPPWD).value_or(std::wstring()).c_str());
  wchar_t errorText[kScriptErrorChars] = {};
  BroadcastCopy broadcasts;
  const int result = object.PivoExecScript(command.CLMACADD, command.ACTION, 0, errorText, kScriptErrorChars,
                                           broadcasts.Array(), &client);
  // The terminator is forced in case the library filled the whole buffer without one.
  errorText[kScriptErrorChars - 1] = L'\0';
  // PivoExecScript leaves in client the address it reached the terminal at; KeepReachedAddress
  // stores that address in the client's row when it differs.
  KeepReachedAddress(db, client);
  // The temporary script is removed whether the run succeeded or failed.
  if (temporary) {
    if (tolmira::fs::delete_file(command.ACTION) == ERROR_SUCCESS) {
      LogMessage(LogLevel::activity, L"Removed script [%s]", command.ACTION);
    } else {
      LogMessage(LogLevel::activity, L"Unable to remove temporary script [%s]", command.ACTION);
    }
  }
  if (result != 0) {
    LogMessage(LogLevel::always, L"%s", errorText);
    WriteScriptError(path, errorText);
  } else {
    LogMessage(LogLevel::activity, L"Script [%s] success for %s", command.ACTION, command.CLMACADD);
  }
}

// The MAC is taken by value so the thread owns its copy. set_value runs after WakeClient returns,
// which makes the shared future ready for the reaper.
void WakeClientThread(std::wstring mac, std::promise<void> done) {
  WakeClient(mac.c_str());
  done.set_value();
}

}  // namespace

void CarryOutClientAction(long db, const tag_RTPENDINFO& command, std::unique_ptr<PV_IP_Obj>& object) {
  // An empty MAC ends the action before any database read.
  if (command.CLMACADD[0] == L'\0') {
    LogMessage(LogLevel::failure, L"Not able to allocate realtime processor object");
    return;
  }
  tag_CLIENTINFO client;
  if (!DB_GetClientInfo(db, command.CLMACADD, &client)) {
    // An unknown MAC gets no CLIENTS row of its own from an action.
    LogMessage(LogLevel::activity, L"com_service: Unable to find client with mac %s in the database.",
               command.CLMACADD);
    return;
  }
  // ChooseObject replaces the caller's object, and the returned kind picks the reboot and wake
  // paths below.
  const ManagementKind kind = ChooseObject(db, client, object);
  if (kind == ManagementKind::mgt) KnowMgtClient(client);
  const std::wstring_view action = command.ACTION;

  // Action names are compared case-insensitively. An agent client is rebooted through the remote
  // object, and an MGT client is sent the "RB" command.
  if (iequals(action, L"Reboot")) {
    LogMessage(LogLevel::activity, L"Action: %s %s", command.ACTION, command.CLMACADD);
    if (kind == ManagementKind::agent) {
      RebootClient(*object, command.CLMACADD);
    } else {
      SendMgtCommand(L"RB", command);
    }
    LogMessage(LogLevel::debug, L"Action: %s complete", command.ACTION);
    return;
  }
  if (iequals(action, L"WakeOnLAN")) {
    LogMessage(LogLevel::activity, L"Action: WakeOnLAN %s", command.CLMACADD);
    if (kind == ManagementKind::agent) {
      // The agent wake runs on its own thread so this call does not wait for WakeClient. The MGT
      // wake runs here, before returning.
      StartWakeClientThread(command.CLMACADD);
    } else {
      WakeMgtClient(command);
      LogMessage(LogLevel::debug, L"Action: %s complete", command.ACTION);
    }
    // Each tracked thread, the one just started included, gets up to 250 ms to finish; those that
    // have finished are joined and dropped.
    ReapWakeThreads(250);
    return;
  }
  // Any other action text is taken as a script path.
  RunScript(db, command, client, *object);
}

int WakeClient(const wchar_t* mac) {
  LogMessage(LogLevel::activity, L"Attemping to discover/wake %s...", mac);
  BroadcastCopy broadcasts;
  // Only PIVO_WAKE_FOUND counts as awake; the library's result is returned as it is.
  const int result = PivoWakeClient(mac, broadcasts.Array(), true);
  if (result == PIVO_WAKE_FOUND) {
    LogMessage(LogLevel::activity, L"%s is awake", mac);
  } else {
    LogMessage(LogLevel::always, L"%s did not respond to WakeOnLan", mac);
  }
  return result;
}

void RebootClient(PV_IP_Obj& object, const wchar_t* mac) {
  // A failed wake is only logged, and the reboot is still attempted.
  if (WakeClient(mac) != PIVO_WAKE_FOUND) LogMessage(LogLevel::failure, L"Could not discover/wake %s for reboot.", mac);
  BroadcastCopy broadcasts;
  // An address of the target list that does not connect is searched anew
  // (agent_discovery.h).
  const ReachedByMac found = DiscoverAndReachByMac(
      mac, broadcasts.Array(), [&](std::uint32_t address) { return object.PivoConnect(address, mac, nullptr) >= 0; });
  // Both 0 and PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS mean no address was found. Here a PivoConnect
  // result of 0 or more counts as connected.
  if (found.address == 0 || found.address == PIVO_DISCOVER_BY_MAC_NO_LOCAL_ADDRESS) {
    LogMessage(LogLevel::always, L"Discovery failed for %s, can't reboot.", mac);
    return;
  }
  if (!found.reached) {
    LogMessage(LogLevel::always, L"Could not connect to %s for reboot.", mac);
    return;
  }
  // A failed reboot is logged; nothing is retried.
  if (object.PivoRebootTarget(false, false) != 0) LogMessage(LogLevel::always, L"Reboot failed for %s.", mac);
}

void StartWakeClientThread(const wchar_t* mac) {
  const std::wstring copy(std::wstring_view(mac).substr(0, kWakeMacChars));
  try {
    std::promise<void> done;
    // The shared future is taken before the promise is moved into the thread, since the promise
    // cannot be reached afterwards.
    WakeThread wake{done.get_future().share(), {}};
    // std::thread throws std::system_error when the thread cannot be started; the catch below then
    // logs it and nothing is tracked.
    wake.thread = std::thread(WakeClientThread, copy, std::move(done));
    std::lock_guard guard(g_wakeLock);
    g_wakeThreads.push_back(std::move(wake));
  } catch (const std::system_error&) {
    LogMessage(LogLevel::always, L"Could not create WakeClient thread.");
    return;
  }
  LogMessage(LogLevel::status, L"WakeClient thread started for %s", copy);
}

// The lock is held for the whole pass, and unfinished threads are waited on one at a time: three
// running threads with waitMs 250 can take up to 750 ms.
void ReapWakeThreads(unsigned waitMs) {
  std::lock_guard guard(g_wakeLock);
  for (auto it = g_wakeThreads.begin(); it != g_wakeThreads.end();) {
    if (WaitHandleDone(&it->done, waitMs)) {
      it->thread.join();
      // erase returns the next entry, so the loop does not advance a removed iterator.
      it = g_wakeThreads.erase(it);
    } else {
      ++it;
    }
  }
}

// After this returns no wake thread is tracked: each one has either been joined or detached.
void EndWakeThreads() {
  std::lock_guard guard(g_wakeLock);
  for (WakeThread& wake : g_wakeThreads) {
    if (WaitHandleDone(&wake.done, kWakeThreadEndMs)) {
      wake.thread.join();
    } else {
      // A thread cannot be ended from outside: it ends with the library's
      // exit flag, which SignalExit has set.
      LogMessage(LogLevel::always, L"WakeClient thread did not end in time; leaving it");
      wake.thread.detach();
    }
  }
  g_wakeThreads.clear();
}
