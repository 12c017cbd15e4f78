// The pending-update polling thread.
#include "services/comms/pending/PendingPolling.h"

#include <memory>
#include <new>

#include "common/waits.h"
#include "platform/text/bounded_copy.h"
#include "services/common/service_log.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/pending/PendingDispatch.h"
#include "services/dbif/Vosk.h"

using tolmira::text::field_view;

namespace {

// The database handle is closed and reopened after this many runs of the loop.
constexpr int kPassesPerConnection = 100;
constexpr DWORD kPollStepMs = 1000;
// How often the stop loop checks whether every worker counts as idle.
constexpr DWORD kStopCollectMs = 250;

PendingWorkerPool MakePool() {
  const int wanted = GetUpdateThreadCount();
  PendingWorkerPool workers;
  // A wanted count of 1 or less, zero and negative values included, gives a single worker.
  if (wanted > 1) {
    try {
      for (int i = 0; i < wanted; ++i) workers.push_back(std::make_shared<CPendingWorker>());
      return workers;
    } catch (const std::bad_alloc&) {
      workers.clear();
      LogMessage(LogLevel::warning, L"Unable to allocate memory for Pending Thread Handling, working with one thread.");
    }
  }
  // The single-worker path also stores the count as 1, so the setting matches the pool.
  workers.push_back(std::make_shared<CPendingWorker>());
  SetUpdateThreadCount(1);
  return workers;
}

// The next due row, when the share is connected, scripts are not paused and
// a worker is idle; or the pause hand-over once every worker is idle.
void PollPending(long db, PendingWorkerPool& workers, int idle) {
  if (!IsShareConnected()) return;
  const int total = static_cast<int>(workers.size());
  if (GetPauseState() != SCRIPTS_RUNNING) {
    // Scripts are paused only once no worker holds a job or an unwritten result; until then no new
    // row is taken, and the check repeats each period.
    if (idle == total) PauseScripts(db, true);
    return;
  }
  LogMessage(LogLevel::verbose, L"%d threads of %d total are available to process scripts", idle, total);
  if (idle < 1) return;
  tag_PENDINGINFO record{};
  // Peeks at one SCHEDULED row; -1 is a failure, 0 means no row, 1 means a row, and any other
  // value is only logged.
  const int result = DB_PeekPendingUpdate(db, SCHEDULED, &record);
  if (result == -1) {
    LogMessage(LogLevel::always, L"PeekPendingUpdate(SCHEDULED) failed: %s", DB_GetLastError());
  } else if (result == 1 && record.CLMACADD[0] != L'\0') {
    LogMessage(LogLevel::activity, L"Scheduled Update: %s to %s", field_view(record.SCRIPTPATH),
               field_view(record.CLMACADD));
    DispatchPendingUpdate(db, record, workers);
  } else if (result == 1) {
    LogMessage(LogLevel::notice, L"DB_PeekPendingUpdate() returned pending record with no MAC address");
  } else if (result != 0) {
    LogMessage(LogLevel::activity, L"Unknown return from PeekPendingUpdate()");
  }
}

}  // namespace

unsigned int PendingPollingThread(const tag_DBINFO& connection) {
  PendingWorkerPool workers = MakePool();
  // Each worker thread sets its own state to idle when it starts.
  for (const std::shared_ptr<CPendingWorker>& worker : workers) worker->StartThread();

  tag_DBINFO record = connection;
  long db = 0;
  int passes = 0;
  DWORD elapsed = 0;
  while (!PollingStopFlag()) {
    ++passes;
    // passes counts the runs of the loop since the last open, so the handle is renewed every 100
    // runs.
    if (db != 0 && passes >= kPassesPerConnection) {
      DB_CloseDatabase(db);
      db = 0;
    }
    if (db == 0) {
      db = DB_OpenDatabase(&record);
      // A failed open waits one step and retries; no results are collected in the meantime.
      if (db == 0) {
        LogMessage(LogLevel::always, L"Unable to open DB for Pending  PXE lookup: %s", DB_GetLastError());
        AbortableSleep(kPollStepMs, &PollingStopFlag());
        continue;
      }
      LogMessage(LogLevel::trace, L"Opened/Re-opened DB for pending poll");
      passes = 0;
    }
    AbortableSleep(kPollStepMs, &PollingStopFlag());
    // elapsed adds the nominal step, not the time actually spent.
    elapsed += kPollStepMs;
    // Results are collected on every step, but a new row is fetched only once per distribution
    // period, which is compared in milliseconds with elapsed.
    const int idle = CollectPendingResults(db, workers);
    if (elapsed >= static_cast<DWORD>(GetDistributionPeriod())) {
      elapsed = 0;
      PollPending(db, workers, idle);
    }
  }

  // Stop returns once a worker's thread has ended or been given up on; the loop then writes the
  // last results until every worker counts as idle.
  for (const std::shared_ptr<CPendingWorker>& worker : workers) worker->Stop();
  while (CollectPendingResults(db, workers) < static_cast<int>(workers.size())) AbortableSleep(kStopCollectMs);

  if (DB_CloseDatabase(db)) {
    LogMessage(LogLevel::activity, L"Database closed in polling thread");
  } else {
    LogMessage(LogLevel::always, L"Failed to close database in polling thread");
  }
  return 0;
}
