#pragma once
// An outcome's change of the pending tables and its audit row, committed
// together: one commit, which on a server engine is the wait for the disk.
#include <vector>

#include "services/dbif/database/NTStatement.h"
#include "services/dbif/operations/DBManager.h"

// `change` makes the outcome's change, statement by statement, and `audit`
// writes its audit row. Both go into one transaction; where the engine can
// make them all with one statement (Dialect::changes_as_one), they are sent
// as that first, and only its failure takes the steps below. A change that
// fails leaves nothing: 0, with the last error set. An audit row that cannot
// be written leaves the change standing on its own: the transaction is
// rolled back, the change made again in one of its own, and the last error
// becomes kOutcomeAuditFailed: 1. A caller's open transaction takes both, and
// a failed audit row, as it is.
int CommitOutcome(CDBManager& manager, CNTDatabase& database, const std::vector<CNTStatement>& change,
                  const CNTStatement& audit);
