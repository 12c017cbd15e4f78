// Writing a client's CLIENTS row from a client record.
#include <memory>
#include <string>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/database/RecordStatements.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::field_view;

namespace clients = tolmira::tables::clients;

// The columns written after CLMACADD; the groups only when asked.
bool IsWritten(const tolmira::tables::Column& column, bool withGroups) {
  using tolmira::tables::all_but;
  static constexpr auto kAfterKey = all_but(clients::CLMACADD);
  static constexpr auto kAfterKeyButGroups = all_but(clients::CLMACADD, clients::GROUP1, clients::GROUP2,
                                                     clients::GROUP3, clients::GROUP4, clients::GROUP5, clients::GROUP6);
  return withGroups ? kAfterKey(column) : kAfterKeyButGroups(column);
}

}  // namespace

// The row is inserted for a new MAC and updated otherwise; GROUP1 to GROUP6
// are written only when writeGroups is not 0. The MAC (quotes removed) must
// be 12 hexadecimal digits and is stored in upper case. LASTDATETIME is the
// time of the call.
int DB_SetClientInfo(long handle, tag_CLIENTINFO* info, int writeGroups) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"ClientInfo pointer is not initilaized.");
    return 0;
  }
  std::wstring mac;
  for (const wchar_t c : field_view(info->CLMACADD)) {
    if (c != L'\'' && c != L'"') mac += c;
  }
  if (mac.empty()) {
    manager.SetLastError(L"Client Mac address can not be empty.");
    return 0;
  }
  if (!IsMacAddress(mac)) {
    manager.SetLastError(L"Client Mac address must be 12 hexadecimal digits.");
    return 0;
  }
  mac = tolmira::text::to_upper(mac);
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;

  CNTClientRecordset clients(database.get());
  clients.m_strFilter = CNTStatement(L"CLMACADD = ?", {SqlValue(mac)});
  clients.m_strSort = L"CLNAME";
  if (!clients.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(L"Failed to open Client recordset");
    return 0;
  }
  const bool exists = !clients.IsEOF();
  clients.Close();

  tag_CLIENTINFO row = *info;
  row.LASTDATETIME = tolmira::time::DateTime::now().to_time_t();
  const auto written = [&](const tolmira::tables::Column& column) { return IsWritten(column, writeGroups != 0); };
  const auto& fields = CNTClientRecordset::kFields;
  return manager.ExecSQL(*database, exists ? UpdateStatement(clients::kTable, {}, fields, row, written,
                                                             CNTStatement(L"CLMACADD = ?", {SqlValue(mac)}))
                                           : InsertStatement(clients::kTable, clients::CLMACADD.name, mac, fields,
                                                             row, written));
}
