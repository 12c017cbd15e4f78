#include "dbserver/operations/ClientRewriter.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <utility>

#include "dbserver/operations/BatchStatements.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/DebugTrace.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/DbConnection.h"
#include "platform/odbc/error.h"
#include "platform/odbc/folded_key.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/statement/value_rows.h"
#include "platform/time/datetime.h"

namespace odbc = tolmira::odbc;
namespace tables = tolmira::tables;
namespace clients = tolmira::tables::clients;

namespace {

// String-table text: Moved client "%s" from group "%s" to group "%s".
constexpr unsigned kMovedClient = 1;

constexpr std::wstring_view kOpenFailure = L"Failed to open Client recordset";
constexpr std::wstring_view kOsOrImageChanged =
    L" OS/Image contents in clients can not be updated by dragging and dropping.";

// Clients whose stored rows one read asks for: a batch of the console's
// moves, 250 clients, is one read.
constexpr std::size_t kClientsPerRead = 250;

// The record's fields the rewrite writes: all but the key, the vendor id and
// the licence. GROUP1 to GROUP6 are the record's GROUP array, written apart.
constexpr auto kRewritten = tables::all_but(clients::CLMACADD, clients::CLIENTID, clients::OSLICKEY,
                                            clients::OSLICORG, clients::OSLICNAM);

constexpr std::wstring_view kUnassigned = L"Unassigned";
constexpr std::wstring_view kPathSeparator = L" < ";

// A client's place in the tree as the audit row names it: "North",
// "North < Sales < Floor2", or with a trailing "Unassigned " for a third
// level without a value below a second one that has one.
std::wstring GroupPathText(const std::wstring& group1, const std::wstring& group2, const std::wstring& group3) {
  std::wstring text = group1.empty() ? std::wstring(kUnassigned) : group1;
  if (group2.empty() && group3.empty()) return text;
  text += kPathSeparator;
  text += group2.empty() ? std::wstring(kUnassigned) : group2;
  text += kPathSeparator;
  text += group3.empty() ? std::wstring(kUnassigned) + L" " : group3;
  return text;
}

// A record's text as its column takes it: an empty text is NULL.
odbc::Value TextOrNull(const std::wstring& text) {
  if (text.empty()) return {};
  return text;
}

// The kinds of a row's values (RowValues).
std::vector<odbc::RowValueKind> RowKinds() {
  std::vector<odbc::RowValueKind> kinds{odbc::RowValueKind::key};
  tables::for_each_field(kClientInfoFields, [&](const auto& field) {
    if (!kRewritten(field.column)) return;
    kinds.push_back(field.column.kind == tables::ColumnKind::text ? odbc::RowValueKind::text
                                                                  : odbc::RowValueKind::integer);
  });
  kinds.insert(kinds.end(), std::size(CLIENTINFO{}.GROUP), odbc::RowValueKind::text);
  return kinds;
}

// The values of a row that the update reads, in the order of
// UpdateStatement's columns: the stored key first, then the rewritten
// fields, then GROUP1 to GROUP6.
std::vector<odbc::Value> RowValues(const std::wstring& key, const CLIENTINFO& info) {
  std::vector<odbc::Value> values{key};
  tables::for_each_field(kClientInfoFields, [&](const auto& field) {
    if (!kRewritten(field.column)) return;
    const auto& value = info.*field.member;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::wstring>) {
      values.push_back(TextOrNull(value));
    } else {
      values.emplace_back(static_cast<std::int32_t>(value));
    }
  });
  for (const std::wstring& group : info.GROUP) values.push_back(TextOrNull(group));
  return values;
}

// UPDATE ... FROM the rows, each a client's stored key and its record's
// values (RowValues), the rows' keys again as a condition of their own;
// LASTDATETIME is the first parameter.
std::wstring UpdateStatement(const odbc::ValueRows& rows) {
  std::wstring set = L"LASTDATETIME = ?";
  std::size_t column = 1;  // column1 is the key
  const auto assign = [&](const tables::Column& target) {
    set += L", " + tables::sql_name(target) + L" = v.column" + std::to_wstring(++column);
  };
  tables::for_each_field(kClientInfoFields, [&](const auto& field) {
    if (kRewritten(field.column)) assign(field.column);
  });
  for (const tables::Column& group :
       {clients::GROUP1, clients::GROUP2, clients::GROUP3, clients::GROUP4, clients::GROUP5, clients::GROUP6}) {
    assign(group);
  }
  return L"UPDATE CLIENTS SET " + set + L" FROM " + rows.source() +
         L" AS v WHERE CLIENTS.CLMACADD = v.column1 AND CLIENTS.CLMACADD " + rows.key_condition();
}

}  // namespace

ClientRewriter::ClientRewriter(CDatabaseIF& server, DbConnection* db) : server_(server), db_(db) {}

BOOL ClientRewriter::Write(const std::list<CLIENTINFO>& clients) {
  StoredClients stored;
  if (!ReadStored(clients, stored)) return FALSE;
  std::map<std::wstring, const CLIENTINFO*> written;
  std::vector<CategorizedAuditEntry> audit;
  if (!Plan(clients, stored, written, audit)) return FALSE;
  std::vector<std::pair<std::wstring, const CLIENTINFO*>> rows;
  rows.reserve(written.size());
  for (const auto& [folded, info] : written) rows.emplace_back(stored.at(folded).key, info);
  Update(rows);
  WriteAuditRows(server_, db_, audit);
  return TRUE;
}

bool ClientRewriter::ReadStored(const std::list<CLIENTINFO>& clients, StoredClients& stored) {
  std::vector<odbc::Value> macs;
  std::set<std::wstring> asked;
  for (const CLIENTINFO& client : clients) {
    if (asked.insert(odbc::folded_key(db_->GetConnection(), client.CLMACADD)).second) {
      macs.emplace_back(client.CLMACADD);
    }
  }
  try {
    ReadRowsOfKeys(db_->GetConnection(),
                   L"SELECT CLMACADD, OS, IMAGE, GROUP1, GROUP2, GROUP3 FROM CLIENTS WHERE CLMACADD", macs,
                   kClientsPerRead, [&](odbc::Statement& read) {
                     // A NULL column and an empty text are the same.
                     StoredClient row{read.get_text(1).value_or(L""), read.get_text(2).value_or(L""),
                                      read.get_text(3).value_or(L""), read.get_text(4).value_or(L""),
                                      read.get_text(5).value_or(L""), read.get_text(6).value_or(L"")};
                     const std::wstring folded = odbc::folded_key(db_->GetConnection(), row.key);
                     stored.emplace(folded, std::move(row));
                   });
  } catch (const odbc::Error& error) {
    DebugTrace(std::wstring(kOpenFailure) + L": " + error.message());
    // A caller's text that no database text can hold says so itself.
    if (error.sqlstate() == odbc::sqlstate::kCharacterNotInRepertoire) {
      server_.SetLastErrorText(error.message());
    } else {
      server_.SetLastErrorText(kOpenFailure);
    }
    return false;
  }
  return true;
}

bool ClientRewriter::Plan(const std::list<CLIENTINFO>& clients, StoredClients& stored,
                          std::map<std::wstring, const CLIENTINFO*>& written,
                          std::vector<CategorizedAuditEntry>& audit) {
  for (const CLIENTINFO& info : clients) {
    const std::wstring folded = odbc::folded_key(db_->GetConnection(), info.CLMACADD);
    const auto found = stored.find(folded);
    if (found == stored.end()) {
      server_.SetLastErrorText(L"Client " + info.CLMACADD + L" does not exist in database");
      return false;
    }
    StoredClient& row = found->second;
    // A move between groups never changes what runs on the client.
    if (info.OS != row.os || info.IMAGE != row.image) {
      server_.SetLastErrorText(kOsOrImageChanged);
      return false;
    }
    const std::wstring oldPath = GroupPathText(row.group1, row.group2, row.group3);
    const std::wstring newPath = GroupPathText(info.GROUP[0], info.GROUP[1], info.GROUP[2]);
    audit.push_back({kLogClntMgrGrps, {FormatServerString(kMovedClient, info.CLNAME, oldPath, newPath), info.CLMACADD}});
    row.group1 = info.GROUP[0];
    row.group2 = info.GROUP[1];
    row.group3 = info.GROUP[2];
    written[folded] = &info;
  }
  return true;
}

void ClientRewriter::Update(const std::vector<std::pair<std::wstring, const CLIENTINFO*>>& rows) {
  const odbc::Value now = tolmira::time::DateTime::now().to_sql();
  const std::vector<odbc::RowValueKind> kinds = RowKinds();
  const std::size_t rowsPerUpdate = odbc::ValueRows::max_rows(db_->GetEngine(), kinds.size());
  for (std::size_t first = 0; first < rows.size(); first += rowsPerUpdate) {
    const std::size_t count = std::min(rowsPerUpdate, rows.size() - first);
    odbc::ValueRows written(db_->GetEngine(), kinds);
    for (std::size_t i = first; i < first + count; ++i) written.add(RowValues(rows[i].first, *rows[i].second));
    std::vector<odbc::Value> values{now};
    written.append_parameters(values);
    written.append_key_parameters(values);
    db_->ExecuteSQL(UpdateStatement(written), values);
  }
}
