#pragma once
// ComServiceState.h: the process-wide state of the client-communications
// service that its parts share: the run-time parameters, the stop flags, the
// share-connected flag, the script pause state and the subnet list holder.
// One instance lives in Tremick; the accessors below are its only way in.
//
// Threads: com_service (start-up and real-time loop) writes most of it; the
// polling thread and its workers read it. Flags are atomics; the subnet list
// is guarded by its holder's lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/packed_string_list.h"
#include "platform/window/window.h"

// Directs the service's log lines to the host window (component id 3, report
// level "PVCC Report Level" under SOFTWARE\Tolmira). The first step of
// com_service.
void SetUpServiceLog(tolmira::window::HWND hostWindow);

// The script pause hand-over with the importer.
enum ScriptPauseState : std::int32_t {
  SCRIPTS_RUNNING = 0,          // scripts run
  SCRIPTS_PAUSE_REQUESTED = 1,  // no new script starts; waiting for the running ones
  SCRIPTS_PAUSED = 3,           // every script has ended; none runs until restart
};

// Defaults of the run-time parameters.
inline constexpr std::int32_t kDefaultRealTimePeriodMs = 1000;
inline constexpr std::int32_t kDefaultDistributionPeriodMs = 5000;
inline constexpr std::int32_t kDefaultUpdateThreadCount = 3;

// Values of the real-time stop flag.
inline constexpr std::int32_t kRealTimeRunning = 0;
inline constexpr std::int32_t kRealTimeStopRequested = 1;
inline constexpr std::int32_t kRealTimeEnded = -1;

// --- Run-time parameters -------------------------------------------------

// The registry value BaseDir as com_service read it at start-up (empty before).
std::wstring GetBaseDir();
void SetBaseDir(const std::wstring& baseDirectory);

// Pool size of the pending workers (UPDTHRD); values below 1 are ignored.
int GetUpdateThreadCount();
void SetUpdateThreadCount(int count);

// Milliseconds between two polls of RTPEND, and between two pending polls.
std::int32_t GetRealTimePeriod();
std::int32_t GetDistributionPeriod();

// Sets the two polling periods: with no database (0) the defaults; with
// both values non-zero those; otherwise POLLINTR and POLLINTP of PARAMTR.
void GetParameter(long db, std::int32_t realTimeMs, std::int32_t distributionMs);

// Reads PARAMTR and hands its values to their users (pool size, periods,
// the remote-operations library's global transfer settings).
void RefreshRunParameters(long db);

// --- Stop flags ------------------------------------------------------------

// 0 running, 1 stop requested by SignalExit, -1 com_service has ended.
std::int32_t GetRealTimeStopFlag();
// True once the real-time stop flag is not 0.
bool IsRealTimeStopped();
// Written only by com_service and SignalExit.
void SetRealTimeStopFlag(std::int32_t value);

// Set by SignalExit; ends the pending polling thread. Usable as the flag of
// AbortableSleep.
const std::atomic<bool>& PollingStopFlag();
// Written only by com_service (cleared at start) and SignalExit.
void SetPollingStopFlag(bool stop);

// --- Repository share ------------------------------------------------------

// True while the master repository share is connected (set and cleared only
// by ConnectRepositoryShare).
bool IsShareConnected();
void SetShareConnected(bool connected);

// --- Script pause hand-over ------------------------------------------------

ScriptPauseState GetPauseState();
// False (and no change) for a state outside 0 to 4.
bool SetPauseState(std::int32_t state);
// The hand-over: the real-time command PauseScripts calls it with allIdle
// false, the polling thread with allIdle true once every worker is idle.
void PauseScripts(long db, bool allIdle);

// --- Subnet list -------------------------------------------------------------

// The process-wide list of SUBNET texts, the broadcast list of the service.
// Rebuilt only on the com_service thread; every reader and writer holds
// `lock` while it uses `list` or the array it hands out, and a reader that
// keeps the texts takes a copy.
struct SubnetListHolder {
  std::mutex lock;
  CPackedStringList list;
};
SubnetListHolder& ServiceSubnetList();
