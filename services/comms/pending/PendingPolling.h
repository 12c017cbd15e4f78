#pragma once
// The pending-update polling thread of the client-communications service and
// its pool of workers. The polling thread takes at most one due PENDING row
// per distribution period, marks it INPROGRESS and hands it to an idle
// worker; each worker runs the package's [Script] on its client through the
// remote-operations library, and the polling thread writes the results back
// through Vosk.
//
// com_service starts PendingPollingThread on a thread of its own once its
// start-up is done (std::thread(PendingPollingThread, connectionRecord));
// SignalExit sets the polling stop flag and joins that thread, which first
// stops every worker (each gets 15000 ms, see CPendingWorker::Stop).
#include <string>

#include "services/dbif/VoskRecords.h"

// The state of a worker. 3 is never set.
enum PendingWorkerState : int {
  PendingWorkerNoThread = 0,     // its thread has not been started
  PendingWorkerImageJob = 1,     // an image job was handed over
  PendingWorkerPackageJob = 2,   // a package job was handed over
  PendingWorkerImageDone = 4,    // the image job has ended, result not yet written
  PendingWorkerPackageDone = 5,  // the package job has ended, result not yet written
  PendingWorkerIdle = 6,         // ready for a job
};

// The result of a worker's job: what the script run returned. Any value but
// 0, 2 and 3 is a failure.
enum PendingResult : int {
  PendingSuccess = 0,
  PendingSnoozed = 2,    // the user snoozed the update
  PendingNextBoot = 3,   // the user postponed it to the next boot
  PendingFailed = 4,     // the value the worker itself sets on a failure
};

// The thread body: runs until the polling stop flag is set, then stops its
// workers and closes its database handle. It opens its own database handles
// with a copy of `connection`, the service's connection record. Returns 0.
unsigned int PendingPollingThread(const tag_DBINFO& connection);
