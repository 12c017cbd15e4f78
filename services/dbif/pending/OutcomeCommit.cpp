#include "services/dbif/pending/OutcomeCommit.h"

#include <optional>
#include <string>
#include <string_view>

#include "services/dbif/database/NTTransaction.h"
#include "services/dbif/pending/PendingResults.h"

namespace {

bool ExecAll(CDBManager& manager, CNTDatabase& database, const std::vector<CNTStatement>& statements) {
  for (const CNTStatement& statement : statements) {
    if (!manager.ExecSQL(database, statement)) return false;
  }
  return true;
}

// The change and the audit row as one statement, where the engine has one:
// whether it was made. A failure leaves nothing of it.
bool MadeAsOne(CDBManager& manager, CNTDatabase& database, const std::vector<CNTStatement>& change,
               const CNTStatement& audit) {
  const tolmira::odbc::Connection* connection = database.GetConnection();
  if (connection == nullptr) return false;
  std::vector<std::wstring_view> texts;
  std::vector<SqlValue> values;
  const auto add = [&](const CNTStatement& statement) {
    texts.push_back(statement.Text());
    values.insert(values.end(), statement.Values().begin(), statement.Values().end());
  };
  for (const CNTStatement& step : change) add(step);
  add(audit);
  const std::optional<std::wstring> one = connection->dialect().changes_as_one(texts);
  return one && manager.ExecSQL(database, CNTStatement(*one, std::move(values)));
}

// The change, with the audit row when there is one, in a transaction of
// their own. 1 committed; 0 the change or the commit failed; -1 only the
// audit row failed (nothing committed).
int CommitTogether(CDBManager& manager, CNTDatabase& database, const std::vector<CNTStatement>& change,
                   const CNTStatement* audit) {
  CNTTransaction transaction(database);
  if (!transaction.IsOpen()) {
    manager.SetLastError(database.GetErrorText());
    return 0;
  }
  if (!ExecAll(manager, database, change)) return 0;
  if (audit != nullptr && !manager.ExecSQL(database, *audit)) return -1;
  if (transaction.Commit()) return 1;
  manager.SetLastError(database.GetErrorText());
  return 0;
}

}  // namespace

int CommitOutcome(CDBManager& manager, CNTDatabase& database, const std::vector<CNTStatement>& change,
                  const CNTStatement& audit) {
  if (MadeAsOne(manager, database, change, audit)) return 1;
  if (database.InTransaction()) {
    if (!ExecAll(manager, database, change)) return 0;
    if (!manager.ExecSQL(database, audit)) manager.SetLastError(kOutcomeAuditFailed);
    return 1;
  }
  const int together = CommitTogether(manager, database, change, &audit);
  if (together >= 0) return together;
  if (CommitTogether(manager, database, change, nullptr) == 0) return 0;
  manager.SetLastError(kOutcomeAuditFailed);
  return 1;
}
