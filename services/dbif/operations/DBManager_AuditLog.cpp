// The audit rows that the services write into LOG.
#include <memory>
#include <string_view>
#include <tuple>

#include "common/tables/log_columns.h"
#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/AuditRowStatement.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/RecordStatements.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::field_view;
namespace logs = tolmira::tables::logs;

// The fields of the audit entry with their LOG columns.
constexpr auto kLogEntryFields = [] {
  using tolmira::tables::Field;
  using Entry = tag_LOGINFO;
  // InsertStatement writes both the column list and the value list in this tuple's order, so the
  // two always line up.
  return std::make_tuple(
      Field{logs::TRANSID, &Entry::TRANSID}, Field{logs::CREATETIME, &Entry::CREATETIME},
      Field{logs::CLMACADD, &Entry::CLMACADD}, Field{logs::SWPKGNAM, &Entry::SWPKGNAM},
      Field{logs::ACTION, &Entry::ACTION}, Field{logs::USERID, &Entry::USERID}, Field{logs::ERRCODE, &Entry::ERRCODE},
      Field{logs::ERRDESC, &Entry::ERRDESC});
}();

}  // namespace

CNTStatement AuditRowStatement(const tag_LOGINFO& entry) {
  // The row is a copy, so the caller's entry is left unchanged while the stored CREATETIME is the
  // time of this call.
  tag_LOGINFO row = entry;
  row.CREATETIME = tolmira::time::DateTime::now().to_time_t();
  const std::wstring_view action = field_view(row.ACTION);
  // ACTION is the insert's key column and is bound without quote removal or cutting; an empty
  // ACTION becomes NULL. That is why it is left out of the picked fields, together with TRANSID,
  // which is never written.
  return InsertStatement(logs::kTable, logs::ACTION.name, action.empty() ? SqlValue() : SqlValue(action),
                         kLogEntryFields, row, tolmira::tables::all_but(logs::TRANSID, logs::ACTION));
}

// Writes the entry's audit row; 1 or 0.
int DB_SetLog(long handle, tag_LOGINFO* entry) {
  CDBManager& manager = DBManager();
  if (entry == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  // GetDatabase has already set the last error to "Invalid database handle".
  if (!database) return 0;
  // Outside a caller's transaction the insert commits on its own; inside one, it only joins it.
  return manager.ExecSQL(*database, AuditRowStatement(*entry));
}
