// The real-time command queue (RTPEND).
#include <memory>
#include <string>
#include <string_view>

#include "common/discovery_command.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/database/RecordStatements.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// Writes the audit row of a queued discovery when LOGOPTIONS asks for it. A
// failure only sets the last error.
void LogDiscovery(long handle, CNTDatabase& database, std::wstring_view arg1) {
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
  copy_bounded(entry.ACTION, DiscoveryAuditText(arg1));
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
  tolmira::tables::copy_fields<kRtPendFields, kCommandFields>(row, *command);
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
  namespace rtpend = tolmira::tables::rtpend;
  const SqlValue client = mac.empty() ? SqlValue() : SqlValue(mac);
  const CNTStatement sql = InsertStatement(rtpend::kTable, rtpend::CLMACADD.name, client, kCommandFields, *command,
                                           tolmira::tables::all_but(rtpend::CLMACADD));
  if (!database->ExecSQL(sql)) {
    manager.SetLastError(database->GetErrorText());
    return 0;
  }
  if (tolmira::text::iequals(action, L"DiscoverClients")) LogDiscovery(handle, *database, field_view(command->ARG1));
  return 1;
}
