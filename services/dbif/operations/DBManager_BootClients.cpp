// The PXE proxy's view of the clients: which clients are known and which
// have a LOGIN or BOOT update, and the notes of the clients changed since a
// watcher last asked (db/boot-changes-*.sql).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/odbc/connection.h"
#include "platform/odbc/statement/kept_statements.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/HandleConnection.h"
#include "services/dbif/operations/VoskErrorText.h"
#include "services/dbif/Vosk.h"

namespace {

// The notes read are dropped this many at most per statement; a shorter
// list is filled up to the next power of two with its last number, so that
// few statement texts are kept prepared.
constexpr std::size_t kMostDroppedAtOnce = 256;

// The tables and triggers of db/boot-changes-*.sql.
struct NotingTrigger {
  const wchar_t* table;
  const wchar_t* trigger;
};
constexpr NotingTrigger kNotingTriggers[] = {
    {L"CLIENTS", L"CLIENTS_BOOT_ADDED"}, {L"CLIENTS", L"CLIENTS_BOOT_REMOVED"}, {L"CLIENTS", L"CLIENTS_BOOT_RENAMED"},
    {L"PENDING", L"PENDING_BOOT_ADDED"}, {L"PENDING", L"PENDING_BOOT_REMOVED"}, {L"PENDING", L"PENDING_BOOT_CHANGED"},
};
// PostgreSQL's TRUNCATE, which SQLite does not have: noted without a MAC.
constexpr NotingTrigger kEmptyingTriggers[] = {
    {L"CLIENTS", L"CLIENTS_BOOT_EMPTIED"},
    {L"PENDING", L"PENDING_BOOT_EMPTIED"},
};

// A PENDING row that boots its client to an image.
constexpr std::wstring_view kImageBootRow = L"PENDING.UPDTYPE IN ('LOGIN', 'BOOT')";

// PostgreSQL's running transactions, by their virtual transaction ids (each
// transaction holds a lock on its own until it ends, whether it has
// written yet or not).
constexpr const wchar_t* kRunningTransactionsSql =
    L"SELECT virtualxid FROM pg_locks WHERE locktype = 'virtualxid'";
// The same, in this database, other than the asking session's.
constexpr const wchar_t* kOtherTransactionsHereSql =
    L"SELECT virtualxid FROM pg_locks WHERE locktype = 'virtualxid' AND pid <> pg_backend_pid() "
    L"AND pid IN (SELECT pid FROM pg_stat_activity WHERE datname = current_database())";

// 1 when PENDING holds a LOGIN or BOOT update for the MAC of that column, 0
// otherwise.
std::wstring ImageBootOf(std::wstring_view macColumn) {
  return L"CASE WHEN EXISTS (SELECT 1 FROM PENDING WHERE PENDING.CLMACADD = " + std::wstring(macColumn) + L" AND " +
         std::wstring(kImageBootRow) + L") THEN 1 ELSE 0 END";
}

const std::wstring& AllClientsSql() {
  static const std::wstring sql = L"SELECT CLMACADD, " + ImageBootOf(L"CLIENTS.CLMACADD") + L" FROM CLIENTS";
  return sql;
}

// The notes of a watcher, each with its client's state as of the same
// moment, after the watcher's own row: no row at all when the database no
// longer holds the watch, one without a note number when it has no notes.
// Each state is a count of the note's rows, looked up by the MAC's index:
// an EXISTS there is one that PostgreSQL may answer by reading the whole of
// CLIENTS and PENDING into hash tables, which it does when it expects many
// notes, as it comes to after a storm of boots has filled and emptied
// BOOTCHANGES (in a trial, every look then hashed all 50,000 clients).
const std::wstring& NotedClientsSql() {
  static const std::wstring sql =
      L"SELECT BOOTCHANGES.CHANGEID, BOOTCHANGES.CLMACADD, CASE WHEN "
      L"(SELECT COUNT(*) FROM CLIENTS WHERE CLIENTS.CLMACADD = BOOTCHANGES.CLMACADD) > 0 THEN 1 ELSE 0 END, "
      L"CASE WHEN (SELECT COUNT(*) FROM PENDING WHERE PENDING.CLMACADD = BOOTCHANGES.CLMACADD AND " +
      std::wstring(kImageBootRow) +
      L") > 0 THEN 1 ELSE 0 END FROM BOOTWATCHERS LEFT JOIN BOOTCHANGES ON BOOTCHANGES.WATCHER = BOOTWATCHERS.WATCHER "
      L"WHERE BOOTWATCHERS.WATCHER = ?";
  return sql;
}

void AppendEveryClient(tolmira::odbc::Connection& connection, std::vector<tag_BOOTCLIENT>& clients) {
  const tolmira::odbc::KeptStatement rows = connection.keep(AllClientsSql());
  rows->execute();
  while (rows->fetch()) {
    clients.push_back({rows->get_text(1).value_or(L""), true, rows->get_int32(2).value_or(0) != 0});
  }
}

bool NotesKept(tolmira::odbc::Connection& connection) {
  const tolmira::odbc::Dialect& dialect = connection.dialect();
  if (!dialect.table_exists(connection, L"BOOTWATCHERS") || !dialect.table_exists(connection, L"BOOTCHANGES")) {
    return false;
  }
  const auto exists = [&](const NotingTrigger& noting) {
    return dialect.trigger_exists(connection, noting.table, noting.trigger);
  };
  return std::all_of(std::begin(kNotingTriggers), std::end(kNotingTriggers), exists) &&
         (connection.engine() == tolmira::odbc::Engine::sqlite ||
          std::all_of(std::begin(kEmptyingTriggers), std::end(kEmptyingTriggers), exists));
}

bool CheckWatcher(CDBManager& manager, const wchar_t* watcher) {
  if (watcher != nullptr && watcher[0] != L'\0') return true;
  manager.SetLastError(L"The watcher's name must have a value.");
  return false;
}

// The texts of the first column of a statement's rows.
std::vector<std::wstring> Texts(tolmira::odbc::Connection& connection, const wchar_t* sql) {
  const tolmira::odbc::KeptStatement rows = connection.keep(sql);
  rows->execute();
  std::vector<std::wstring> texts;
  while (rows->fetch()) texts.push_back(rows->get_text(1).value_or(L""));
  return texts;
}

// Removes from the list the transactions that have ended; whether any had.
bool DropEndedTransactions(tolmira::odbc::Connection& connection, std::vector<std::wstring>& transactions) {
  if (transactions.empty()) return false;
  const std::vector<std::wstring> runningNow = Texts(connection, kRunningTransactionsSql);
  const std::unordered_set<std::wstring> running(runningNow.begin(), runningNow.end());
  const std::size_t before = transactions.size();
  std::erase_if(transactions, [&](const std::wstring& transaction) { return !running.contains(transaction); });
  return transactions.size() != before;
}

// Drops the watchers the database has not heard from for
// kBootWatcherSilenceSeconds by its own clock, and the notes of every
// watcher it does not hold (the dropped ones', and those a writer that read
// a dropped watcher's row added after).
void DropSilentWatchers(tolmira::odbc::Connection& connection) {
  connection.execute(L"DELETE FROM BOOTWATCHERS WHERE SEEN IS NULL OR SEEN < " + connection.dialect().seconds_ago_sql(),
                     {std::int32_t{kBootWatcherSilenceSeconds}});
  connection.execute(L"DELETE FROM BOOTCHANGES WHERE WATCHER NOT IN (SELECT WATCHER FROM BOOTWATCHERS)");
}

// Drops the notes of these numbers, a statement per kMostDroppedAtOnce.
void DropNotes(tolmira::odbc::Connection& connection, const std::vector<std::int64_t>& numbers) {
  for (std::size_t first = 0; first < numbers.size(); first += kMostDroppedAtOnce) {
    const std::size_t count = std::min(kMostDroppedAtOnce, numbers.size() - first);
    std::size_t markers = 1;
    while (markers < count) markers *= 2;
    std::wstring sql = L"DELETE FROM BOOTCHANGES WHERE CHANGEID IN (?";
    for (std::size_t i = 1; i < markers; ++i) sql += L", ?";
    sql += L")";
    std::vector<SqlValue> values;
    for (std::size_t i = 0; i < markers; ++i) values.emplace_back(numbers[first + std::min(i, count - 1)]);
    connection.execute(sql, values);
  }
}

}  // namespace

int DB_WatchBootClients(long handle, const wchar_t* watcher, std::vector<std::wstring>& earlier) {
  if (!CheckWatcher(DBManager(), watcher)) return 0;
  return OnConnection(handle, 0, [&](CDBManager& manager, tolmira::odbc::Connection& connection) {
    if (!NotesKept(connection)) {
      manager.SetLastError(
          L"The database keeps no notes of changed clients: run db/boot-changes-" +
          std::wstring(connection.engine() == tolmira::odbc::Engine::sqlite ? L"sqlite" : L"postgresql") +
          L".sql on it");
      return -1;
    }
    const SqlValue name{std::wstring(watcher)};
    {
      tolmira::odbc::Transaction transaction(connection);
      connection.execute(L"DELETE FROM BOOTWATCHERS WHERE WATCHER = ?", {name});
      DropSilentWatchers(connection);
      connection.execute(L"INSERT INTO BOOTWATCHERS (WATCHER, SEEN) VALUES (?, " +
                             connection.dialect().seconds_ago_sql() + L")",
                         {name, std::int32_t{0}});
      transaction.commit();
    }
    // Read after the watch is in place: a transaction begun since sees it.
    if (connection.engine() == tolmira::odbc::Engine::postgresql) {
      for (std::wstring& transaction : Texts(connection, kOtherTransactionsHereSql)) {
        earlier.push_back(std::move(transaction));
      }
    }
    // The watcher's own handle: a note dropped and lost in a crash is only
    // read again.
    connection.dialect().commit_without_waiting_for_disk(connection);
    // Its looks read the notes by the watcher's index, while the notes of
    // every boot come and go.
    connection.dialect().plan_for_small_frequent_reads(connection);
    return 1;
  });
}

int DB_KeepWatchingBootClients(long handle, const wchar_t* watcher) {
  if (!CheckWatcher(DBManager(), watcher)) return -1;
  return OnConnection(handle, -1, [&](CDBManager&, tolmira::odbc::Connection& connection) {
    const std::int64_t changed =
        connection.execute(L"UPDATE BOOTWATCHERS SET SEEN = " + connection.dialect().seconds_ago_sql() +
                               L" WHERE WATCHER = ?",
                           {std::int32_t{0}, std::wstring(watcher)});
    if (changed == 0) return 0;
    DropSilentWatchers(connection);
    return 1;
  });
}

int DB_StopWatchingBootClients(long handle, const wchar_t* watcher) {
  if (!CheckWatcher(DBManager(), watcher)) return 0;
  return OnConnection(handle, 0, [&](CDBManager&, tolmira::odbc::Connection& connection) {
    tolmira::odbc::Transaction transaction(connection);
    connection.execute(L"DELETE FROM BOOTWATCHERS WHERE WATCHER = ?", {std::wstring(watcher)});
    connection.execute(L"DELETE FROM BOOTCHANGES WHERE WATCHER = ?", {std::wstring(watcher)});
    transaction.commit();
    return 1;
  });
}

int DB_GetBootClients(long handle, std::vector<tag_BOOTCLIENT>& clients) {
  return OnConnection(handle, -1, [&](CDBManager&, tolmira::odbc::Connection& connection) {
    const std::size_t first = clients.size();
    AppendEveryClient(connection, clients);
    return static_cast<int>(clients.size() - first);
  });
}

int DB_TakeBootClientChanges(long handle, const wchar_t* watcher, std::vector<std::wstring>& earlier,
                             std::vector<tag_BOOTCLIENT>& clients, bool& everyClient) {
  everyClient = false;
  if (!CheckWatcher(DBManager(), watcher)) return -1;
  return OnConnection(handle, -1, [&](CDBManager& manager, tolmira::odbc::Connection& connection) {
    const std::size_t first = clients.size();
    // Before the notes: what such a transaction changed is read with every
    // client after them.
    everyClient = DropEndedTransactions(connection, earlier);
    bool watching = false;
    std::vector<std::int64_t> read;
    {
      const tolmira::odbc::KeptStatement rows = connection.keep(NotedClientsSql());
      rows->execute({std::wstring(watcher)});
      while (rows->fetch()) {
        watching = true;
        const std::optional<std::int64_t> number = rows->get_int64(1);
        if (!number) continue;  // no notes
        read.push_back(*number);
        std::optional<std::wstring> mac = rows->get_text(2);
        if (!mac) {
          everyClient = true;
          continue;
        }
        clients.push_back({std::move(*mac), rows->get_int32(3).value_or(0) != 0, rows->get_int32(4).value_or(0) != 0});
      }
    }
    if (!watching) {
      manager.SetLastError(L"The database no longer holds the watch of " + std::wstring(watcher));
      return -1;
    }
    if (everyClient) {
      // A table was emptied, or a transaction that may have noted nothing
      // has ended: every client, read after the notes, in place of the
      // noted ones (a change since is noted and read next time).
      clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(first), clients.end());
      AppendEveryClient(connection, clients);
    }
    try {
      DropNotes(connection, read);
    } catch (const std::exception& error) {
      // The notes stay and are read again: the states read are current all
      // the same.
      manager.SetLastError(ExceptionText(error));
    }
    return static_cast<int>(clients.size() - first);
  });
}
