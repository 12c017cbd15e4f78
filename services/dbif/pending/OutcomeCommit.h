#pragma once
// An outcome's change of the pending tables and its audit row, committed
// together: one commit, which on a server engine is the wait for the disk.
#include <functional>

#include "services/dbif/operations/DBManager.h"

// `change` makes the outcome's change and `audit` writes its audit row; each
// gives false on failure, with the last error set. Both go into one
// transaction. A change that fails leaves nothing: 0. An audit row that
// cannot be written leaves the change standing on its own: the transaction is
// rolled back, the change made again in one of its own, and the last error
// becomes kOutcomeAuditFailed: 1. A caller's open transaction takes both, and
// a failed audit row, as it is.
int CommitOutcome(CDBManager& manager, CNTDatabase& database, const std::function<bool()>& change,
                  const std::function<bool()>& audit);
