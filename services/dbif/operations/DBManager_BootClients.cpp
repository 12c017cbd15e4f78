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
#include <vector>

#include "platform/odbc/connection.h"
#include "platform/odbc/statement/kept_statements.h"
#include "platform/time/datetime.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/HandleConnection.h"
#include "services/dbif/operations/VoskErrorText.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::time::DateTime;
using tolmira::time::Span;

// How long a watcher that has not said it is alive keeps its notes.
constexpr std::int32_t kWatcherDays = 1;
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

// The notes of a watcher, each with its client's state as of the same moment.
// Each state is a count of the note's rows, looked up by the MAC's index: an
// EXISTS there is one that PostgreSQL may answer by reading the whole of
// CLIENTS and PENDING into hash tables, which it does when it expects many
// notes, as it comes to after a storm of boots has filled and emptied
// BOOTCHANGES (in a trial, every look then hashed all 50,000 clients).
const std::wstring& NotedClientsSql() {
  static const std::wstring sql =
      L"SELECT BOOTCHANGES.CHANGEID, BOOTCHANGES.CLMACADD, CASE WHEN "
      L"(SELECT COUNT(*) FROM CLIENTS WHERE CLIENTS.CLMACADD = BOOTCHANGES.CLMACADD) > 0 THEN 1 ELSE 0 END, "
      L"CASE WHEN (SELECT COUNT(*) FROM PENDING WHERE PENDING.CLMACADD = BOOTCHANGES.CLMACADD AND " +
      std::wstring(kImageBootRow) + L") > 0 THEN 1 ELSE 0 END FROM BOOTCHANGES WHERE BOOTCHANGES.WATCHER = ?";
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

int DB_WatchBootClients(long handle, const wchar_t* watcher) {
  if (!CheckWatcher(DBManager(), watcher)) return 0;
  return OnConnection(handle, 0, [&](CDBManager& manager, tolmira::odbc::Connection& connection) {
    if (!NotesKept(connection)) {
      manager.SetLastError(
          L"The database keeps no notes of changed clients: run db/boot-changes-" +
          std::wstring(connection.engine() == tolmira::odbc::Engine::sqlite ? L"sqlite" : L"postgresql") +
          L".sql on it");
      return -1;
    }
    const DateTime now = DateTime::now();
    const SqlValue name{std::wstring(watcher)};
    const SqlValue lastSeen{(now - Span(kWatcherDays, 0, 0, 0)).to_sql()};
    tolmira::odbc::Transaction transaction(connection);
    connection.dialect().hold_off_writers(connection, {L"CLIENTS", L"PENDING"});
    connection.execute(
        L"DELETE FROM BOOTCHANGES WHERE WATCHER = ? OR WATCHER IN "
        L"(SELECT WATCHER FROM BOOTWATCHERS WHERE SEEN IS NULL OR SEEN < ?)",
        {name, lastSeen});
    connection.execute(L"DELETE FROM BOOTWATCHERS WHERE WATCHER = ? OR SEEN IS NULL OR SEEN < ?", {name, lastSeen});
    connection.execute(L"INSERT INTO BOOTWATCHERS (WATCHER, SEEN) VALUES (?, ?)", {name, SqlValue(now.to_sql())});
    transaction.commit();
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
    const std::int64_t changed = connection.execute(L"UPDATE BOOTWATCHERS SET SEEN = ? WHERE WATCHER = ?",
                                                    {SqlValue(DateTime::now().to_sql()), std::wstring(watcher)});
    return changed == 0 ? 0 : 1;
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

int DB_TakeBootClientChanges(long handle, const wchar_t* watcher, std::vector<tag_BOOTCLIENT>& clients,
                             bool& everyClient) {
  everyClient = false;
  if (!CheckWatcher(DBManager(), watcher)) return -1;
  return OnConnection(handle, -1, [&](CDBManager& manager, tolmira::odbc::Connection& connection) {
    const std::size_t first = clients.size();
    std::vector<std::int64_t> read;
    {
      const tolmira::odbc::KeptStatement rows = connection.keep(NotedClientsSql());
      rows->execute({std::wstring(watcher)});
      while (rows->fetch()) {
        read.push_back(rows->get_int64(1).value_or(0));
        std::optional<std::wstring> mac = rows->get_text(2);
        if (!mac) {
          everyClient = true;
          continue;
        }
        clients.push_back({std::move(*mac), rows->get_int32(3).value_or(0) != 0, rows->get_int32(4).value_or(0) != 0});
      }
    }
    if (everyClient) {
      // A table was emptied: every client, read after the notes, in place of
      // the noted ones (a change since is noted and read next time).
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
