#pragma once
// The polling thread's two jobs on its pool: handing one due row to an idle
// worker, and writing the finished workers' results back.
#include <memory>
#include <vector>

#include "services/comms/pending/PendingWorker.h"
#include "services/dbif/VoskRecords.h"

using PendingWorkerPool = std::vector<std::shared_ptr<CPendingWorker>>;

// Hands the row to the first idle worker (starting the threads of workers
// that have none); a row that cannot be dispatched is left as it is.
void DispatchPendingUpdate(long db, tag_PENDINGINFO& record, PendingWorkerPool& workers);

// Writes the result of every worker whose job has ended and makes it idle;
// starts the threads of workers that have none. The number of idle workers
// (a worker that Stop gave up on counts as idle).
int CollectPendingResults(long db, PendingWorkerPool& workers);

// Removes the temporary package of a ".scr" job unless another client still
// has it scheduled: its SWPKGS row, its script file and its folder. False
// when the script or the folder could not be removed.
bool cleanup(long db, const tag_PENDINGINFO& record);
