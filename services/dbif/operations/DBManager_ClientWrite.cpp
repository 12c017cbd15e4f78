// Writing clients' CLIENTS rows from client records: one record, or the many
// a discovery pass finds, a few hundred to a transaction.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/odbc/batch.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/database/NTTransaction.h"
#include "services/dbif/database/RecordStatements.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/operations/VoskErrorText.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::field_view;

namespace clients = tolmira::tables::clients;
namespace odbc = tolmira::odbc;

// A transaction's clients, and an insert's rows (a row has 47 values).
constexpr std::size_t kClientsPerTransaction = 250;
constexpr std::size_t kRowsPerInsert = 50;

constexpr wchar_t kReadFailure[] = L"Failed to open Client recordset";

// The columns written after CLMACADD; the groups only when asked.
bool IsWritten(const tolmira::tables::Column& column, bool withGroups) {
  using tolmira::tables::all_but;
  static constexpr auto kAfterKey = all_but(clients::CLMACADD);
  static constexpr auto kAfterKeyButGroups = all_but(clients::CLMACADD, clients::GROUP1, clients::GROUP2,
                                                     clients::GROUP3, clients::GROUP4, clients::GROUP5, clients::GROUP6);
  return withGroups ? kAfterKey(column) : kAfterKeyButGroups(column);
}

// One record on its way to its row: the MAC as stored, the row as written,
// and where its refusal goes.
struct ClientRow {
  std::wstring mac;
  tag_CLIENTINFO row;
  std::wstring* refusal;
};

// The MAC as stored (quotes removed, 12 hexadecimal digits, upper case);
// empty, with the refusal, for one that cannot be.
std::wstring StoredMac(const tag_CLIENTINFO& info, std::wstring& refusal) {
  std::wstring mac;
  for (const wchar_t c : field_view(info.CLMACADD)) {
    if (c != L'\'' && c != L'"') mac += c;
  }
  if (mac.empty()) {
    refusal = L"Client Mac address can not be empty.";
  } else if (!IsMacAddress(mac)) {
    refusal = L"Client Mac address must be 12 hexadecimal digits.";
  } else {
    return tolmira::text::to_upper(mac);
  }
  return {};
}

// Writes the rows: an insert for each new MAC (many rows to a statement),
// an update for each known one. Throws odbc::Error; "Failed to open Client
// recordset" when the known MACs cannot be read.
void WriteClientRows(odbc::Connection& connection, const std::vector<ClientRow*>& rows, bool withGroups) {
  const auto written = [&](const tolmira::tables::Column& column) { return IsWritten(column, withGroups); };
  const auto& fields = CNTClientRecordset::kFields;
  std::set<std::wstring> known;
  try {
    std::vector<odbc::Value> macs;
    for (const ClientRow* row : rows) macs.emplace_back(row->mac);
    odbc::Statement statement(connection, L"Select CLMACADD from CLIENTS where CLMACADD " +
                                              connection.dialect().text_keys_condition(macs.size()));
    statement.execute(connection.dialect().text_keys_values(std::move(macs)));
    while (statement.fetch()) known.insert(tolmira::text::to_upper(statement.get_text(1).value_or(L"")));
  } catch (const odbc::Error& error) {
    throw odbc::Error(error.sqlstate(), kReadFailure);
  }
  std::vector<const ClientRow*> fresh;
  for (const ClientRow* client : rows) {
    if (known.count(client->mac) > 0) {
      const CNTStatement update = UpdateStatement(clients::kTable, {}, fields, client->row, written,
                                                  CNTStatement(L"CLMACADD = ?", {SqlValue(client->mac)}));
      connection.execute(update.Text(), update.Values());
    } else {
      fresh.push_back(client);
    }
  }
  for (std::size_t first = 0; first < fresh.size(); first += kRowsPerInsert) {
    const std::size_t count = std::min(kRowsPerInsert, fresh.size() - first);
    CNTStatement insert = InsertStatement(clients::kTable, clients::CLMACADD.name, fresh[first]->mac, fields,
                                          fresh[first]->row, written);
    for (std::size_t i = first + 1; i < first + count; ++i) {
      insert.Append(L", (").AppendValue(SqlValue(fresh[i]->mac));
      AppendFieldValues(insert, fields, fresh[i]->row, false, written);
      insert.Append(L")");
    }
    connection.execute(insert.Text(), insert.Values());
  }
}

// One transaction of clients, each client's row apart: false, with the last
// error set, when the transaction as a whole could not be written.
bool WriteClientBatch(CDBManager& manager, CNTDatabase& database, const std::vector<ClientRow*>& batch,
                      bool withGroups) {
  odbc::Connection* connection = database.GetConnection();
  if (connection == nullptr) {
    manager.SetLastError(L"Invalid database handle");
    return false;
  }
  try {
    odbc::write_batch(
        *connection, batch, [&](const std::vector<ClientRow*>& some) { WriteClientRows(*connection, some, withGroups); },
        [](ClientRow& client, const odbc::Error& error) { *client.refusal = ExceptionText(error); });
    return true;
  } catch (const std::exception& error) {
    manager.SetLastError(ExceptionText(error));
    return false;
  }
}

}  // namespace

int DB_SetClientInfo(long handle, tag_CLIENTINFO* info, int writeGroups) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"ClientInfo pointer is not initilaized.");
    return 0;
  }
  std::vector<tag_CLIENTINFO> one{*info};
  std::vector<std::wstring> refusals;
  if (!DB_SetClientInfoList(handle, one, writeGroups, refusals)) return 0;
  if (refusals.front().empty()) return 1;
  manager.SetLastError(refusals.front());
  return 0;
}

int DB_SetClientInfoList(long handle, const std::vector<tag_CLIENTINFO>& infos, int writeGroups,
                         std::vector<std::wstring>& refusals) {
  CDBManager& manager = DBManager();
  refusals.assign(infos.size(), std::wstring());
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  const DBTIME now = tolmira::time::DateTime::now().to_time_t();
  std::vector<ClientRow> rows;
  rows.reserve(infos.size());
  for (std::size_t i = 0; i < infos.size(); ++i) {
    std::wstring mac = StoredMac(infos[i], refusals[i]);
    if (mac.empty()) continue;
    ClientRow& client = rows.emplace_back(ClientRow{std::move(mac), infos[i], &refusals[i]});
    client.row.LASTDATETIME = now;
  }
  int result = 1;
  for (std::size_t first = 0; first < rows.size(); first += kClientsPerTransaction) {
    std::vector<ClientRow*> batch;
    for (std::size_t i = first; i < std::min(rows.size(), first + kClientsPerTransaction); ++i) batch.push_back(&rows[i]);
    if (!WriteClientBatch(manager, *database, batch, writeGroups != 0)) {
      // Nothing of this batch was written; the next one is tried all the same.
      for (ClientRow* client : batch) *client->refusal = DB_GetLastError();
      result = 0;
    }
  }
  return result;
}
