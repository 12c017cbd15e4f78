// The audit rows that the services write into LOG.
#include <memory>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/Vosk.h"

using tolmira::text::field_view;

// ACTION is one of the services' fixed texts and is stored as it is; the
// other texts are stored as the value appender writes them. CREATETIME is the
// time of this call, not the entry's.
int DB_SetLog(long handle, tag_LOGINFO* entry) {
  CDBManager& manager = DBManager();
  if (entry == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;

  const DBTIME now = tolmira::time::DateTime::now().to_time_t();
  const std::wstring_view action = field_view(entry->ACTION);
  CNTStatement sql(L"Insert into LOG(ACTION, CLMACADD, CREATETIME, ERRCODE, SWPKGNAM, USERID, ERRDESC) Values (");
  if (action.empty()) {
    sql.Append(L"NULL");
  } else {
    sql.AppendValue(SqlValue(action));
  }
  AppendSqlValue(sql, L"", field_view(entry->CLMACADD));
  sql.Append(L", ").AppendValue(DateValue(now));
  sql.Append(L", ").AppendValue(SqlValue(entry->ERRCODE));
  AppendSqlValue(sql, L"", field_view(entry->SWPKGNAM));
  AppendSqlValue(sql, L"", field_view(entry->USERID));
  AppendSqlValue(sql, L"", field_view(entry->ERRDESC));
  sql.Append(L")");
  return manager.ExecSQL(*database, sql);
}
