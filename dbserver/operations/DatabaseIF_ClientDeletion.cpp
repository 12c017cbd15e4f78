// Deleting clients with their package history: one client, or the many of
// a selection the console deletes at once, a few statements and one commit
// for them all. A client that pending updates or queued commands
// still name stays, with the text the console knows.
#include <cstddef>
#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/BatchStatements.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/operations/StringTable.h"
#include "platform/odbc/batch.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;

namespace {

// String-table texts.
constexpr unsigned kDeletedClient = 2;  // Deleted client "%s"

constexpr wchar_t kNoMacList[] = L"pstrMACAddr pointer is not initilaized.";
// The name an audit row gives a client that is not there.
constexpr wchar_t kGoneClient[] = L"Deleted";

// The clients' MACs, as the values of a statement's list of keys.
std::vector<odbc::Value> MacList(const std::vector<CLIENTDELETION*>& clients) {
  std::vector<odbc::Value> macs;
  for (const CLIENTDELETION* client : clients) macs.emplace_back(client->CLMACADD);
  return macs;
}

// Clients whose rows one read asks for: a batch of the console's is one read.
constexpr std::size_t kClientsPerRead = 250;

// The first column of each row of the query (its text up to its condition
// on CLMACADD), keyed as the database compares MACs (without regard to
// case), with the second column as its value. Kept prepared, so that the
// next batch's read is neither parsed again nor freed in a round trip of its
// own.
std::map<std::wstring, std::wstring> ColumnPairs(odbc::Connection& connection, std::wstring_view select,
                                                 const std::vector<odbc::Value>& macs) {
  std::map<std::wstring, std::wstring> pairs;
  ReadRowsOfKeys(connection, select, macs, kClientsPerRead, [&](odbc::Statement& row) {
    pairs[tolmira::text::to_upper(row.get_text(1).value_or(L""))] = row.get_text(2).value_or(L"");
  });
  return pairs;
}

// Deletes the clients that nothing names any more, with their history and
// audit rows; the others are refused. Throws odbc::Error.
void DeleteTogether(CDatabaseIF& server, DbConnection* db, const std::vector<CLIENTDELETION*>& clients) {
  odbc::Connection& connection = db->GetConnection();
  std::vector<odbc::Value> macs = MacList(clients);
  const std::map<std::wstring, std::wstring> names =
      ColumnPairs(connection, L"SELECT CLMACADD, CLNAME FROM CLIENTS WHERE CLMACADD", macs);
  // A client that pending updates or queued commands still name stays; the
  // engines word that refusal differently, the console knows this text. A
  // client both name is refused for its pending updates (read last).
  std::map<std::wstring, std::wstring> refusals;
  for (const auto& [constraint, table] : {std::pair{L"FK_RTPEND_CLIENTS", L"RTPEND"},
                                          std::pair{L"FK_PENDING_CLIENTS", L"PENDING"}}) {
    const std::wstring named = std::wstring(L"SELECT DISTINCT CLMACADD, CLMACADD FROM ") + table +
                               L" WHERE CLMACADD";
    for (const auto& [mac, unused] : ColumnPairs(connection, named, macs)) {
      refusals[mac] = ReferenceRefusal(constraint, table, L"CLMACADD");
    }
  }
  std::vector<CLIENTDELETION*> deleted;
  for (CLIENTDELETION* client : clients) {
    const auto refusal = refusals.find(tolmira::text::to_upper(client->CLMACADD));
    client->DELETED = refusal == refusals.end() ? TRUE : FALSE;
    client->ERRTEXT = client->DELETED ? std::wstring() : refusal->second;
    if (client->DELETED) deleted.push_back(client);
  }
  if (deleted.empty()) return;
  macs = connection.dialect().text_keys_values(MacList(deleted));
  const std::wstring condition = connection.dialect().text_keys_condition(deleted.size());
  connection.execute(L"DELETE FROM CLSWPKGS WHERE CLMACADD " + condition, macs);
  connection.execute(L"DELETE FROM CLIENTS WHERE CLMACADD " + condition, macs);
  std::vector<CategorizedAuditEntry> audit;
  for (const CLIENTDELETION* client : deleted) {
    const auto name = names.find(tolmira::text::to_upper(client->CLMACADD));
    audit.push_back({kLogClntDel,
                     {FormatServerString(kDeletedClient, name == names.end() ? kGoneClient : name->second),
                      client->CLMACADD}});
  }
  WriteAuditRows(server, db, audit);
}

}  // namespace

BOOL CDatabaseIF::DeleteClient(DbConnection* db, const std::wstring* mac) {
  if (mac == nullptr) {
    SetLastErrorText(kNoMacList);
    return FALSE;
  }
  std::list<CLIENTDELETION> one(1);
  one.front().CLMACADD = *mac;
  if (!DeleteClientBatch(db, &one)) return FALSE;
  if (one.front().DELETED) return TRUE;
  SetLastErrorText(one.front().ERRTEXT);
  return FALSE;
}

BOOL CDatabaseIF::DeleteClientBatch(DbConnection* db, std::list<CLIENTDELETION>* clients) {
  if (clients == nullptr) {
    SetLastErrorText(kNoMacList);
    return FALSE;
  }
  for (CLIENTDELETION& client : *clients) {
    client.DELETED = FALSE;
    client.ERRTEXT.clear();
  }
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  if (!IsAdministrator(db) && !CanDeleteClient(db)) return FALSE;
  std::vector<CLIENTDELETION*> items;
  for (CLIENTDELETION& client : *clients) items.push_back(&client);
  try {
    odbc::write_batch(
        db->GetConnection(), items, [&](const std::vector<CLIENTDELETION*>& some) { DeleteTogether(*this, db, some); },
        [](CLIENTDELETION& client, const odbc::Error& error) {
          client.DELETED = FALSE;
          client.ERRTEXT = CDatabaseIF::ErrorText(error);
        });
    return TRUE;
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
  }
  // Nothing of the batch stands.
  for (CLIENTDELETION& client : *clients) {
    client.DELETED = FALSE;
    client.ERRTEXT.clear();
  }
  return FALSE;
}
