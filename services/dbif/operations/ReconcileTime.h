#pragma once
// When the updates that client reconciliation schedules are due.
#include <cstdint>

#include "platform/time/datetime.h"
#include "services/dbif/VoskRecords.h"

struct ReconcileTime {
  tolmira::time::DateTime when;
  bool demand = false;  // DEMAND, due now; otherwise SCHEDULED at `when`
};

// From the run-time parameters IMMDRECONCILE and RECONCILETIME, at the local
// time `now`: DEMAND now when IMMDRECONCILE is not 0 or RECONCILETIME is
// NULL; otherwise SCHEDULED at the next occurrence of RECONCILETIME's time of
// day: today when that time of day is not earlier than now's, else
// tomorrow.
ReconcileTime NextReconcileTime(const tolmira::time::DateTime& now, std::int32_t immediate, DBTIME reconcileTime);
