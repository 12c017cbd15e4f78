#include "services/dbif/pending/OutcomeCommit.h"

#include "services/dbif/database/NTTransaction.h"
#include "services/dbif/pending/PendingResults.h"

namespace {

// The change, with the audit row when there is one, in a transaction of
// their own. 1 committed; 0 the change or the commit failed; -1 only the
// audit row failed (nothing committed).
int CommitTogether(CDBManager& manager, CNTDatabase& database, const std::function<bool()>& change,
                   const std::function<bool()>* audit) {
  CNTTransaction transaction(database);
  if (!transaction.IsOpen()) {
    manager.SetLastError(database.GetErrorText());
    return 0;
  }
  if (!change()) return 0;
  if (audit != nullptr && !(*audit)()) return -1;
  if (transaction.Commit()) return 1;
  manager.SetLastError(database.GetErrorText());
  return 0;
}

}  // namespace

int CommitOutcome(CDBManager& manager, CNTDatabase& database, const std::function<bool()>& change,
                  const std::function<bool()>& audit) {
  if (database.InTransaction()) {
    if (!change()) return 0;
    if (!audit()) manager.SetLastError(kOutcomeAuditFailed);
    return 1;
  }
  const int together = CommitTogether(manager, database, change, &audit);
  if (together >= 0) return together;
  if (CommitTogether(manager, database, change, nullptr) == 0) return 0;
  manager.SetLastError(kOutcomeAuditFailed);
  return 1;
}
