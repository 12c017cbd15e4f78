#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "platform/net/socket/tcp.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/connect/drivers.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/tests/cancelled_run.h"
#include "platform/odbc/tests/sample_table.h"
#include "platform/text/text.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kLoopback = 0x7F000001;

class LostConnectionTest : public testing::DbTest {};

TEST_P(LostConnectionTest, EndedServerSessionGivesConnectionError) {
  std::unique_ptr<Connection> victim = connect();
  const std::optional<std::int64_t> pid = victim->query_int64(L"SELECT pg_backend_pid()");
  ASSERT_TRUE(pid);
  Transaction open_transaction(*victim);

  // Waits (up to a minute) until the session has ended.
  Statement terminate(db(), L"SELECT pg_terminate_backend(CAST(? AS INTEGER), 60000)");
  terminate.execute({*pid});
  ASSERT_TRUE(terminate.fetch());
  ASSERT_EQ(terminate.get_text(1), L"1");

  for (int attempt = 0; attempt < 2; ++attempt) {
    const Error error = error_of([&] { victim->execute(L"SELECT 1"); });
    EXPECT_TRUE(error.connection_lost()) << error.what();
    EXPECT_EQ(error.sqlstate().substr(0, 2), "08") << error.what();
  }
  EXPECT_THROW(open_transaction.commit(), Error);
  victim->disconnect();
  EXPECT_FALSE(victim->is_open());
}

TOLMIRA_DB_TEST_SUITE_ON(LostConnectionTest, Engine::postgresql);

class LoginRefusalTest : public testing::DbTest {};

// Connecting with the fixture's connection string changed by `changes`
// (attribute, value) fails with the error returned.
Error connect_error(const std::wstring& connection_string,
                    std::initializer_list<std::pair<std::wstring_view, std::wstring_view>> changes,
                    const ConnectOptions& options = {}) {
  std::vector<Attribute> attributes = parse_connection_string(connection_string);
  for (const auto& [key, value] : changes) set_attribute(attributes, key, value);
  Connection connection;
  return error_of([&] { connection.connect(compose_connection_string(attributes), options); });
}

TEST_P(LoginRefusalTest, OnlyARefusedLoginIsRecognised) {
  const std::wstring target = database().connection_string();
  const struct {
    const char* name;
    std::initializer_list<std::pair<std::wstring_view, std::wstring_view>> changes;
    bool refused;
  } cases[] = {
      {"a wrong password", {{L"PWD", L"wrong"}}, true},
      {"an unknown user", {{L"UID", L"nobody"}, {L"PWD", L"wrong"}}, true},
      {"a server that is down", {{L"Port", L"1"}}, false},
      {"a database that does not exist", {{L"Database", L"no_such_database"}}, false},
  };
  for (const auto& c : cases) {
    const Error error = connect_error(target, c.changes);
    EXPECT_EQ(error.login_refused(), c.refused) << c.name << ": " << error.what();
    EXPECT_TRUE(error.connection_lost()) << c.name << ": " << error.what();
  }
  EXPECT_TRUE(Error("28000", L"Invalid authorization specification").login_refused());
  EXPECT_FALSE(Error("08001", L"Client unable to establish connection").login_refused());
}

TOLMIRA_DB_TEST_SUITE_ON(LoginRefusalTest, Engine::postgresql);

class ConnectTimeoutTest : public testing::DbTest {};

// A server that accepts the connection and never answers (the system
// completes the connections of a listener that takes none): the connect
// gives up after its timeout, as unable to connect.
TEST_P(ConnectTimeoutTest, AServerThatNeverAnswersFailsTheConnectAfterItsTimeout) {
  auto silent = std::make_unique<net::TcpListener>(kLoopback, 0, 8);
  ASSERT_TRUE(silent->valid());
  const std::wstring port = std::to_wstring(silent->port());
  const auto began = std::chrono::steady_clock::now();
  auto connecting = std::async(std::launch::async, [&] {
    return connect_error(database().connection_string(), {{L"Servername", L"127.0.0.1"}, {L"Port", port}},
                         {.connect_timeout = 2s});
  });
  const bool gaveUp = connecting.wait_for(10s) == std::future_status::ready;
  const auto waited = std::chrono::steady_clock::now() - began;
  EXPECT_TRUE(gaveUp) << "the connect still waits 10 s after its start";
  // Closing the listener resets the connection it never took, so that a
  // connect that does not give up ends now.
  silent.reset();
  const Error error = connecting.get();
  EXPECT_GE(waited, 2s);
  EXPECT_EQ(error.sqlstate(), sqlstate::kUnableToConnect) << error.what();
  EXPECT_NE(error.message().find(L"timeout expired"), std::wstring::npos) << error.what();
}

TOLMIRA_DB_TEST_SUITE_ON(ConnectTimeoutTest, Engine::postgresql);

// A sample row that the connection's open transaction has written.
void HoldASampleRow(Connection& db) {
  create_sample_table(db);
  db.execute(L"INSERT INTO SAMPLE (ID, NUM32) VALUES (1, 0)");
  db.begin();
  db.execute(L"UPDATE SAMPLE SET NUM32 = 1 WHERE ID = 1");
}

class BusyTest : public testing::DbTest {};

TEST_P(BusyTest, LockHeldByAnotherConnectionGivesBusyErrorAfterTheTimeout) {
  HoldASampleRow(db());
  std::unique_ptr<Connection> waiting = connect({.busy_timeout = 100ms});
  const Error error = error_of([&] { waiting->execute(L"UPDATE SAMPLE SET NUM32 = 2 WHERE ID = 1"); });
  EXPECT_TRUE(waiting->dialect().is_busy(error)) << error.what();
  EXPECT_FALSE(error.connection_lost());

  db().rollback();
  EXPECT_EQ(waiting->execute(L"UPDATE SAMPLE SET NUM32 = 2 WHERE ID = 1"), 1);
}

TOLMIRA_DB_TEST_SUITE(BusyTest);

class CancelTest : public testing::DbTest {};

// A cancelled statement fails as cancelled, not as busy, and the
// connection goes on with its next one, which runs long enough for SQLite
// to look for a cancel many times. A cancel while nothing runs changes
// nothing.
void expect_cancelled(Engine engine, Connection& connection, const CancelledRun& run) {
  EXPECT_FALSE(connection.dialect().is_busy(run.failure)) << run.failure.what();
  EXPECT_EQ(run.failure.sqlstate(), engine == Engine::postgresql ? "57014" : sqlstate::kCancelled)
      << run.failure.what();
  connection.cancel();
  constexpr std::int64_t kRows = 10000;
  try {
    EXPECT_EQ(connection.query_int64(recursive_count(kRows)), kRows);
  } catch (const Error& error) {
    ADD_FAILURE() << "the statement after the cancelled one failed: " << error.what();
  }
}

constexpr auto kCancelledWithin = 3s;

// Another thread cancels a statement that waits for a lock: it ends long
// before its busy timeout.
TEST_P(CancelTest, AStatementWaitingForALockIsCancelledFromAnotherThread) {
  HoldASampleRow(db());
  std::unique_ptr<Connection> waiting = connect({.busy_timeout = 2 * kCancelledWithin});
  const auto waits = [&] {
    return engine() == Engine::sqlite ||
           db().query_int64(L"SELECT COUNT(*) FROM pg_locks WHERE NOT granted").value_or(0) > 0;
  };
  const CancelledRun run =
      run_cancelled(*waiting, L"UPDATE SAMPLE SET NUM32 = 2 WHERE ID = 1", waits, kCancelledWithin);
  expect_cancelled(engine(), *waiting, run);

  db().rollback();
  EXPECT_EQ(waiting->execute(L"UPDATE SAMPLE SET NUM32 = 2 WHERE ID = 1"), 1);
}

// Another thread cancels a statement that waits for nothing, only runs
// long (uncancelled, for seconds): it ends within moments.
TEST_P(CancelTest, ALongStatementIsCancelledFromAnotherThread) {
  const std::wstring sql = engine() == Engine::sqlite ? recursive_count(kLongCountRows) : L"SELECT pg_sleep(20)";
  const auto runs = [&] {
    return engine() == Engine::sqlite || db().query_int64(L"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                          L"current_database() AND query LIKE 'SELECT pg_sleep%'")
                                                 .value_or(0) > 0;
  };
  std::unique_ptr<Connection> running = connect();
  const CancelledRun run = run_cancelled(*running, sql, runs, kCancelledWithin);
  expect_cancelled(engine(), *running, run);
}

TOLMIRA_DB_TEST_SUITE(CancelTest);

class SqliteConnectTest : public testing::DbTest {};

TEST_P(SqliteConnectTest, RunsInWriteAheadLogMode) {
  Statement mode(db(), L"PRAGMA journal_mode");
  mode.execute();
  ASSERT_TRUE(mode.fetch());
  EXPECT_EQ(text::to_lower(mode.get_text(1).value_or(L"")), L"wal");
}

TEST_P(SqliteConnectTest, CommitsWaitForTheDiskUnlessTheConnectionStringSaysOtherwise) {
  // SQLite's FULL is 2, NORMAL 1.
  EXPECT_EQ(db().query_int64(L"PRAGMA synchronous"), 2);
  Connection normal(database().connection_string() + L";SyncPragma=NORMAL");
  EXPECT_EQ(normal.query_int64(L"PRAGMA synchronous"), 1);
}

TEST_P(SqliteConnectTest, MissingFileFailsAndCreatesNothing) {
  const std::filesystem::path folder = database().folder();
  const std::wstring driver = driver_for(Engine::sqlite);
  const std::wstring missing = text::widen((folder / "missing.db").string());
  const std::wstring databases[] = {
      missing,
      text::widen((folder / "no-folder" / "x.db").string()),
      missing + L";NoCreat=0",  // a value cannot add an attribute
      L"",
  };
  for (const std::wstring& database : databases) {
    const std::wstring connection_string = L"Driver=" + quote_value(driver) + L";Database=" + quote_value(database);
    Connection connection;
    const Error error = error_of([&] { connection.connect(connection_string); });
    EXPECT_EQ(error.sqlstate(), sqlstate::kUnableToConnect) << error.what();
    EXPECT_FALSE(connection.is_open());
  }
  std::vector<std::string> created;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.rfind("test.db", 0) != 0) created.push_back(name);  // not the fixture's own database
  }
  EXPECT_EQ(created, std::vector<std::string>{});
}

TEST_P(SqliteConnectTest, PathWithNonAsciiCharactersConnects) {
  const std::filesystem::path folder = database().folder() / "Grüße 東京";
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "db.sqlite");
  const std::wstring path = text::widen((folder / "db.sqlite").string());
  Connection connection(L"Driver=" + quote_value(driver_for(Engine::sqlite)) + L";Database=" + quote_value(path));
  connection.execute(L"CREATE TABLE T (X INTEGER)");
  EXPECT_TRUE(std::filesystem::exists(folder / "db.sqlite-wal"));  // the file itself was opened
}

// A file in another journal mode whose reader holds it as the connection
// connects: the connect does not wait for the reader (the switch to WAL
// would), and the next connect once it has ended switches the file.
TEST_P(SqliteConnectTest, AFileThatAReaderHoldsIsConnectedToWithoutWaiting) {
  const std::filesystem::path file = database().folder() / "held.db";
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "CREATE TABLE T (X INTEGER); BEGIN; SELECT COUNT(*) FROM T;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::wstring connection_string =
      L"Driver=" + quote_value(driver_for(Engine::sqlite)) + L";Database=" + quote_value(text::widen(file.string()));
  const auto journal_mode = [](Connection& connection) {
    Statement mode(connection, L"PRAGMA journal_mode");
    mode.execute();
    return mode.fetch() ? text::to_lower(mode.get_text(1).value_or(L"")) : L"";
  };
  {
    // A connect that waits for the reader waits out a busy timeout: the
    // driver's own, or this one.
    const auto began = std::chrono::steady_clock::now();
    Connection held(connection_string, {.busy_timeout = 20s});
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_LT(waited, 2s) << "the connect waited "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    EXPECT_EQ(held.query_int64(L"SELECT COUNT(*) FROM T"), 0);
  }
  sqlite3_close(reader);
  Connection later(connection_string);
  EXPECT_EQ(journal_mode(later), L"wal");
}

TOLMIRA_DB_TEST_SUITE_ON(SqliteConnectTest, Engine::sqlite);

}  // namespace
}  // namespace tolmira::odbc
