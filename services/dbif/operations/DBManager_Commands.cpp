// The real-time command queue (RTPEND).
#include <memory>
#include <string>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// Writes the audit row of a queued discovery when LOGOPTIONS asks for it. A
// failure only sets the last error.
void LogDiscovery(long handle, CNTDatabase& database) {
  CNTRecordset options(&database);
  if (!options.Open(CNTRecordset::staticCursor, L"Select CLNTDISC from LOGOPTIONS")) {
    DBManager().SetLastError(options.GetErrorText());
    return;
  }
  std::wstring flag;
  if (options.IsEOF() || !options.GetFieldValue(L"CLNTDISC", flag) || NumberFromText(flag) == 0) return;
  options.Close();
  tag_LOGINFO entry;
  InitLogInfo(&entry);
  copy_bounded(entry.ACTION, L"Find New Clients");
  DB_SetLog(handle, &entry);
}

}  // namespace

// Takes the oldest command and deletes its row. When the delete fails the
// record is filled all the same, the row stays and comes again on the next
// call.
int DB_GetCommand(long handle, tag_RTPENDINFO* command) {
  CDBManager& manager = DBManager();
  if (command == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return -1;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;
  CNTRtPendRecordset commands(database.get());
  commands.m_strSort = L"RTPENDID";
  if (!commands.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(L"Failed to open RTPEND recordset");
    return -1;
  }
  if (commands.IsEOF()) {
    manager.SetLastError(L"No record is found in rtpend table.");
    return 0;
  }
  const CNTRtPendRecordset::Row& row = commands.m_rec;
  copy_bounded(command->CLMACADD, field_view(row.CLMACADD));
  copy_bounded(command->ACTION, field_view(row.ACTION));
  copy_bounded(command->ARG1, field_view(row.ARG1));
  copy_bounded(command->ARG2, field_view(row.ARG2));
  copy_bounded(command->ARG3, field_view(row.ARG3));
  const std::int32_t id = row.RTPENDID;
  commands.Close();
  return manager.ExecSQL(*database, CNTStatement(L"Delete From RTPEND Where RTPENDID = ?", {id}));
}

// Queues the command in a statement of its own (autocommit). A queued
// DiscoverClients (letter case ignored) is also booked in the audit log.
int DB_SetCommand(long handle, tag_RTPENDINFO* command) {
  CDBManager& manager = DBManager();
  if (command == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  const std::wstring_view mac = field_view(command->CLMACADD);
  const std::wstring_view action = field_view(command->ACTION);
  CNTStatement sql(L"insert into rtpend (CLMACADD, ACTION, ARG1, ARG2, ARG3) values (");
  if (mac.empty()) {
    sql.Append(L"NULL");
  } else {
    sql.AppendValue(mac);
  }
  AppendSqlValue(sql, L"", action);
  AppendSqlValue(sql, L"", field_view(command->ARG1));
  AppendSqlValue(sql, L"", field_view(command->ARG2));
  AppendSqlValue(sql, L"", field_view(command->ARG3));
  sql.Append(L")");
  if (!database->ExecSQL(sql)) {
    manager.SetLastError(database->GetErrorText());
    return 0;
  }
  if (tolmira::text::iequals(action, L"DiscoverClients")) LogDiscovery(handle, *database);
  return 1;
}
