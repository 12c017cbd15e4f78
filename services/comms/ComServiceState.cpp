// The process-wide state of the service and the routines that set its
// run-time parameters.
#include "services/comms/ComServiceState.h"

#include <mutex>

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "services/common/service_log.h"
#include "services/comms/RepositoryShare.h"
#include "services/dbif/Vosk.h"
#include "services/ipclient/brantock_globals.h"

namespace {

// One instance holds the run-time parameters. The numbers are atomics, so the polling thread and
// its workers read them without a lock; the directory text cannot be atomic and is read and
// written only under `lock`. `readOnce` turns true after the first complete RefreshRunParameters
// and lets later calls report a changed pool size.
struct RunParameters {
  std::mutex lock;  // guards baseDirectory
  std::wstring baseDirectory;
  std::atomic<std::int32_t> realTimePeriod{kDefaultRealTimePeriodMs};
  std::atomic<std::int32_t> distributionPeriod{kDefaultDistributionPeriodMs};
  std::atomic<int> updateThreadCount{kDefaultUpdateThreadCount};
  std::atomic<bool> readOnce{false};
};

// A function-local static is built on the first call, and C++ makes that construction happen once
// even when threads race, so every accessor works from any thread at any time.
RunParameters& Parameters() {
  static RunParameters parameters;
  return parameters;
}

// The stop flags, share flag and pause state live at file scope as atomics; the pause state is
// kept as a plain 32-bit number and cast to ScriptPauseState on reading.
std::atomic<std::int32_t> g_realTimeStop{kRealTimeRunning};
std::atomic<bool> g_pollingStop{false};
std::atomic<bool> g_shareConnected{false};
std::atomic<std::int32_t> g_pauseState{SCRIPTS_RUNNING};

// Zero and negative values fall back: OrDefault(-5, 1000) gives 1000, while OrDefault(250, 1000)
// gives 250.
std::int32_t OrDefault(std::int32_t value, std::int32_t fallback) { return value > 0 ? value : fallback; }

// These are two separate atomic stores, so a reader between them can see the new real-time period
// next to the old distribution period.
void SetPollingPeriods(std::int32_t realTimeMs, std::int32_t distributionMs) {
  Parameters().realTimePeriod = realTimeMs;
  Parameters().distributionPeriod = distributionMs;
}

// The plain form of a stored password; a malformed one gives an empty text.
std::wstring Unscrambled(const wchar_t* scrambled) {
  return UnscramblePasswordText(scrambled).value_or(std::wstring());
}

// The global account of the remote-operations library: "domain\user" or
// "user" alone.
void HandOverAccount(std::wstring_view user) {
  // The domain is cleared first so that a user without one does not keep the domain of an earlier
  // call. Only the first backslash splits: "CORP\svc" gives domain "CORP" and UID "svc", "a\b\c"
  // gives domain "a" and UID "b\c", and "svc" gives UID "svc" with the domain left empty.
  SetGlobalDomain(L"");
  const auto slash = user.find(L'\\');
  if (slash == std::wstring_view::npos) {
    SetGlobalUID(std::wstring(user).c_str());
    return;
  }
  SetGlobalDomain(std::wstring(user.substr(0, slash)).c_str());
  SetGlobalUID(std::wstring(user.substr(slash + 1)).c_str());
}

}  // namespace

std::wstring GetBaseDir() {
  // The text is copied out while the lock is held, so the caller's copy stays valid when
  // SetBaseDir runs later.
  std::lock_guard guard(Parameters().lock);
  return Parameters().baseDirectory;
}

void SetBaseDir(const std::wstring& baseDirectory) {
  std::lock_guard guard(Parameters().lock);
  Parameters().baseDirectory = baseDirectory;
}

int GetUpdateThreadCount() { return Parameters().updateThreadCount; }

void SetUpdateThreadCount(int count) {
  // Zero and negative counts leave the stored value unchanged; that value starts as
  // kDefaultUpdateThreadCount.
  if (count >= 1) Parameters().updateThreadCount = count;
}

std::int32_t GetRealTimePeriod() { return Parameters().realTimePeriod; }
std::int32_t GetDistributionPeriod() { return Parameters().distributionPeriod; }

// The cases apply in order. No database gives the defaults. Two non-zero arguments are used, each
// negative one replaced by its default, so (db, -1, 2000) gives 1000 and 2000. Otherwise PARAMTR
// is read and a zero or negative column falls back the same way, so (db, 0, 5000) ignores the
// 5000.
void GetParameter(long db, std::int32_t realTimeMs, std::int32_t distributionMs) {
  if (db == 0) {
    LogMessage(LogLevel::warning, L"Unable to set polling periods from database. Using defaults.");
    LogMessage(LogLevel::debug, L"Invalid database handle passed to SetPollingPeriods()");
    SetPollingPeriods(kDefaultRealTimePeriodMs, kDefaultDistributionPeriodMs);
  } else if (realTimeMs != 0 && distributionMs != 0) {
    SetPollingPeriods(OrDefault(realTimeMs, kDefaultRealTimePeriodMs),
                      OrDefault(distributionMs, kDefaultDistributionPeriodMs));
  } else {
    tag_PARAMETERINFO info;
    // A failed read sets the defaults, and the return skips the two interval lines below.
    if (!DB_GetParameter(db, &info)) {
      LogMessage(LogLevel::always, L"GetParameter() error, setting default polling periods");
      SetPollingPeriods(kDefaultRealTimePeriodMs, kDefaultDistributionPeriodMs);
      return;
    }
    SetPollingPeriods(OrDefault(info.POLLINTR, kDefaultRealTimePeriodMs),
                      OrDefault(info.POLLINTP, kDefaultDistributionPeriodMs));
  }
  // The intervals are logged from the stored values, so the log shows what the branch above chose
  // rather than the arguments.
  LogMessage(LogLevel::activity, L"Distribution Polling interval: %u ms",
             static_cast<unsigned>(GetDistributionPeriod()));
  LogMessage(LogLevel::activity, L"Real Time Polling interval: %u ms", static_cast<unsigned>(GetRealTimePeriod()));
}

void RefreshRunParameters(long db) {
  tag_PARAMETERINFO info;
  // A failed read changes nothing, not even readOnce, so the next successful call still counts as
  // the first.
  if (!DB_GetParameter(db, &info)) {
    LogError(L"Error reading param table: %s", DB_GetLastError());
    return;
  }
  // A differing UPDTHRD is reported only after a first complete read. The next line stores the new
  // count all the same, and SetUpdateThreadCount drops values below 1.
  if (Parameters().readOnce && info.UPDTHRD != GetUpdateThreadCount()) {
    LogMessage(LogLevel::status,
               L"Update Thread Count changed. This will not take effect until the service is restarted.");
  }
  SetUpdateThreadCount(info.UPDTHRD);
  // The table's periods are passed on; when either is zero, GetParameter reads PARAMTR again and
  // uses its columns with per-column defaults.
  GetParameter(db, info.POLLINTR, info.POLLINTP);

  SetWOL_Retries(info.WOLMAXRTRY);
  SetWOL_RetryDelay(info.WOLDELAY);
  // Scrambled passwords are unscrambled before they reach the library; a malformed one is handed
  // over as empty text.
  SetGlobalPWD(Unscrambled(info.SWREPPWD).c_str());
  SetGlobalFTPServer(info.FTPPATH);
  SetGlobalFTPUID(info.FTPUSR);
  SetGlobalFTPPWD(Unscrambled(info.FTPPWD).c_str());
  HandOverAccount(info.SWREPUSR);

  // A path that names no share leaves the library without one rather than
  // with a text that is not a share.
  const auto share = ShareNameOfPath(info.SWREPPATH);
  if (!share) LogError(L"%s is an invalid share path", info.SWREPPATH);
  SetGlobalShare(share.value_or(std::wstring()).c_str());

  // This is set only here, after every value has been handed over; an early return above leaves it
  // as it was.
  Parameters().readOnce = true;
}

std::int32_t GetRealTimeStopFlag() { return g_realTimeStop; }
// Both the stop request (1) and the ended state (-1) count as stopped.
bool IsRealTimeStopped() { return g_realTimeStop != kRealTimeRunning; }
void SetRealTimeStopFlag(std::int32_t value) { g_realTimeStop = value; }

// This returns a reference to the live atomic, so a waiter polling it sees SetPollingStopFlag at
// once rather than a copy taken at the call.
const std::atomic<bool>& PollingStopFlag() { return g_pollingStop; }
void SetPollingStopFlag(bool stop) { g_pollingStop = stop; }

bool IsShareConnected() { return g_shareConnected; }
void SetShareConnected(bool connected) { g_shareConnected = connected; }

ScriptPauseState GetPauseState() { return static_cast<ScriptPauseState>(g_pauseState.load()); }

bool SetPauseState(std::int32_t state) {
  // This is a range check only: 2 and 4 are accepted as well as the named states, while -1 and 5
  // return false and leave the state as it was.
  if (state < 0 || state > 4) return false;
  g_pauseState = state;
  return true;
}

// The state is read once into `state`, and every decision below uses that snapshot. A request with
// allIdle false moves RUNNING to PAUSE_REQUESTED, and the idle report with allIdle true moves
// PAUSE_REQUESTED to PAUSED. Any other pairing, such as a second request while one is pending,
// only logs.
void PauseScripts(long db, bool allIdle) {
  const std::int32_t state = g_pauseState;
  // States 3 and 4 return at once, before the database handle is checked or anything is logged.
  if (state == 3 || state == 4) return;
  if (db == 0) {
    LogMessage(LogLevel::activity, L"PauseScripts did not receive valid db handle");
    return;
  }
  tag_PARAMETERINFO info;
  // The parameters are read before the state changes, so a failed read leaves the hand-over where
  // it was.
  if (!DB_GetParameter(db, &info)) {
    LogMessage(LogLevel::activity, L"Unable to read param info from db in PauseScripts");
    return;
  }
  if (!allIdle && state == SCRIPTS_RUNNING) {
    g_pauseState = SCRIPTS_PAUSE_REQUESTED;
    LogMessage(LogLevel::activity, L"Waiting for all processing scripts to complete.");
  } else if (allIdle && state == SCRIPTS_PAUSE_REQUESTED) {
    g_pauseState = SCRIPTS_PAUSED;
    LogMessage(LogLevel::activity, L"All scripts paused; no scripts are will be processed until a restart is received");
    // When bit 0 of IMPORTFLAG is set, bit 1 is added and the row is written back: 1 becomes 3,
    // and the |= keeps the other bits.
    if (info.IMPORTFLAG & 1) {
      info.IMPORTFLAG |= 2;
      LogMessage(LogLevel::activity, DB_SetParameter(db, &info) ? L"Import flag set." : L"Unable to set importer flag");
    }
  } else {
    LogMessage(LogLevel::activity, L"Unknown state in PauseScripts; current: %d", state);
  }
}

// The holder is built on the first call, like Parameters(); the holder's own lock, not this
// function, guards the list.
SubnetListHolder& ServiceSubnetList() {
  static SubnetListHolder holder;
  return holder;
}

void SetUpServiceLog(tolmira::window::HWND hostWindow) {
  SetLogHwnd(hostWindow);
  SetLogComponentId(LOG_COMPONENT_CLIENT_COMMS);
  SetLogRegKey(config_names::kServiceRootKey);
  SetLogRegValue(config_names::kClientCommsReportLevelValue);
}
