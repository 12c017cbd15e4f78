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
#include "platform/odbc/dialect.h"
#include "platform/odbc/error.h"
#include "platform/odbc/folded_key.h"
#include "platform/odbc/statement/statement.h"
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

// Clients whose stored rows one read asks for (a batch of the console's
// moves, 250 clients, is one read), and rows one update writes (forty-seven
// values each). The SQLite driver grows its list of a statement's values one
// value at a time, which costs the square of their number (seconds for a few
// thousand under AddressSanitizer), so an update stays at about twelve
// hundred.
constexpr std::size_t kClientsPerRead = 250;
constexpr std::size_t kRowsPerUpdate = 25;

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

// The record's values of a row of the update's VALUES list, in the order of
// UpdateStatement's columns: the stored key first, then the rewritten
// fields, then GROUP1 to GROUP6.
void AppendRowValues(const std::wstring& key, const CLIENTINFO& info, std::vector<odbc::Value>& values) {
  values.emplace_back(key);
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
}

// UPDATE ... FROM a VALUES list of `rows` rows, each row a client's stored
// key and its record's values (AppendRowValues), then the rows' keys;
// LASTDATETIME is the first parameter. Both engines name a VALUES list's columns column1, column2...
// A number is cast: PostgreSQL takes an untyped value of a VALUES list as
// text, which a number column does not take.
std::wstring UpdateStatement(std::size_t rows, const odbc::Dialect& dialect) {
  std::wstring set = L"LASTDATETIME = ?";
  std::wstring row = L"(?";  // column1 is the key
  std::size_t column = 1;
  const auto assign = [&](const tables::Column& target) {
    set += L", " + tables::sql_name(target) + L" = v.column" + std::to_wstring(++column);
    row += target.kind == tables::ColumnKind::text ? L", ?" : L", CAST(? AS INTEGER)";
  };
  tables::for_each_field(kClientInfoFields, [&](const auto& field) {
    if (kRewritten(field.column)) assign(field.column);
  });
  for (const tables::Column& group :
       {clients::GROUP1, clients::GROUP2, clients::GROUP3, clients::GROUP4, clients::GROUP5, clients::GROUP6}) {
    assign(group);
  }
  row += L")";
  // The keys again as a condition of their own: PostgreSQL compares the
  // text of the VALUES list with the citext key as text, which its index
  // cannot serve, so without it every update would scan the whole table.
  return L"UPDATE CLIENTS SET " + set + L" FROM (VALUES " + Repeated(row, rows, L", ") +
         L") AS v WHERE CLIENTS.CLMACADD = v.column1 AND CLIENTS.CLMACADD " + dialect.text_keys_condition(rows);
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
    if (asked.insert(odbc::folded_key(db_->GetEngine(), client.CLMACADD)).second) macs.emplace_back(client.CLMACADD);
  }
  try {
    ReadRowsOfKeys(db_->GetConnection(),
                   L"SELECT CLMACADD, OS, IMAGE, GROUP1, GROUP2, GROUP3 FROM CLIENTS WHERE CLMACADD", macs,
                   kClientsPerRead, [&](odbc::Statement& read) {
                     // A NULL column and an empty text are the same.
                     StoredClient row{read.get_text(1).value_or(L""), read.get_text(2).value_or(L""),
                                      read.get_text(3).value_or(L""), read.get_text(4).value_or(L""),
                                      read.get_text(5).value_or(L""), read.get_text(6).value_or(L"")};
                     const std::wstring folded = odbc::folded_key(db_->GetEngine(), row.key);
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
    const std::wstring folded = odbc::folded_key(db_->GetEngine(), info.CLMACADD);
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
  for (std::size_t first = 0; first < rows.size(); first += kRowsPerUpdate) {
    const std::size_t count = std::min(kRowsPerUpdate, rows.size() - first);
    std::vector<odbc::Value> values{now};
    for (std::size_t i = first; i < first + count; ++i) AppendRowValues(rows[i].first, *rows[i].second, values);
    for (std::size_t i = first; i < first + count; ++i) values.emplace_back(rows[i].first);
    db_->ExecuteSQL(UpdateStatement(count, db_->GetConnection().dialect()), values);
  }
}
