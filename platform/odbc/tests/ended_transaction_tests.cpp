// Transactions that the database ends by itself as a statement of them
// fails: SQLite rolls the whole transaction back when a statement is
// cancelled, when the disk is full and for INSERT OR ROLLBACK. The failing
// statement says so, nothing more is stored in that transaction, and the
// connection's later transactions roll back and commit as they should
// (these once stored each statement at once, and every later commit threw
// although its rows were stored). PostgreSQL keeps the transaction.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/tests/cancelled_run.h"
#include "platform/odbc/tests/sample_table.h"
#include "platform/text/text.h"
#include "testing/db/db_fixture.h"
#include "testing/small_disk.h"

namespace tolmira::odbc {
namespace {

using namespace std::chrono_literals;

void insert(Connection& connection, const std::wstring& name, const std::wstring& note = L"") {
  connection.execute(L"INSERT INTO SAMPLE (NAME, NOTE) VALUES (?, ?)", {name, note});
}

// The names of SAMPLE's rows in the order of their insert, as a connection
// sees them.
std::vector<std::wstring> names(Connection& connection) {
  Statement select(connection, L"SELECT NAME FROM SAMPLE ORDER BY ID");
  select.execute();
  std::vector<std::wstring> found;
  while (select.fetch()) found.push_back(select.get_text(1).value_or(L"NULL"));
  return found;
}

// A transaction that holds the row "a" and that `fail` ends with a failed
// statement, whose error it returns; the transaction is then rolled back.
// A next transaction is rolled back and two more are committed: only their
// rows are stored, as `observer` sees them.
void expect_later_transactions_work(Connection& connection, Connection& observer,
                                    const std::function<Error()>& fail) {
  connection.begin();
  insert(connection, L"a");
  const Error failure = fail();
  if (connection.engine() == Engine::sqlite) {
    EXPECT_EQ(failure.records().back().sqlstate, sqlstate::kTransactionRolledBack)
        << "the failure does not say that the transaction was rolled back: " << failure.what();
  }
  EXPECT_NO_THROW(connection.rollback());

  connection.begin();
  insert(connection, L"rolled back");
  EXPECT_NO_THROW(connection.rollback());
  for (const wchar_t* name : {L"committed 1", L"committed 2"}) {
    connection.begin();
    insert(connection, name);
    EXPECT_NO_THROW(connection.commit()) << text::narrow(name);
  }
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_EQ(names(observer), (std::vector<std::wstring>{L"committed 1", L"committed 2"}));
}

class EndedTransactionTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_sample_table(db());
  }
};

TEST_P(EndedTransactionTest, AfterACancelledStatement) {
  const std::wstring sql = engine() == Engine::sqlite ? L"INSERT INTO SAMPLE (NUM64) " + recursive_count(kLongCountRows)
                                                      : L"INSERT INTO SAMPLE (NUM64) SELECT 1 FROM pg_sleep(20)";
  const auto runs = [&] {
    return engine() == Engine::sqlite ||
           db().query_int64(L"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                            L"pid <> pg_backend_pid() AND query LIKE '%FROM pg_sleep%'")
                   .value_or(0) > 0;
  };
  std::unique_ptr<Connection> running = connect();
  expect_later_transactions_work(*running, db(), [&] { return run_cancelled(*running, sql, runs, 3s).failure; });
}

TOLMIRA_DB_TEST_SUITE(EndedTransactionTest);

class SqliteEndedTransactionTest : public EndedTransactionTest {};

// INSERT OR ROLLBACK of a row whose key is taken.
Error insert_or_rollback(Connection& connection) {
  return error_of([&] {
    connection.execute(L"INSERT OR ROLLBACK INTO SAMPLE (ID, NAME) SELECT ID, 'again' FROM SAMPLE WHERE NAME = 'a'");
  });
}

TEST_P(SqliteEndedTransactionTest, AfterInsertOrRollback) {
  std::unique_ptr<Connection> observer = connect();
  expect_later_transactions_work(db(), *observer, [&] { return insert_or_rollback(db()); });
}

TEST_P(SqliteEndedTransactionTest, AfterAFullDisk) {
  const std::filesystem::path folder = database().folder() / "disk";
  const testing::SmallDisk disk(folder, 2 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const std::filesystem::path file = folder / "full.db";
  std::ofstream{file};
  const std::wstring on_disk = testing::with_database(database().connection_string(), text::widen(file.string()));
  Connection connection(on_disk);
  Connection observer(on_disk);
  create_sample_table(connection);
  // Room that the disk gets back once it was full.
  std::ofstream(folder / "reserve") << std::string(256 << 10, 'r');

  const auto fill_the_disk = [&] {
    const std::wstring page(64 << 10, L'p');
    for (int row = 0; row < 100; ++row) {  // three times the disk
      try {
        insert(connection, L"filler", page);
      } catch (const Error& error) {
        std::filesystem::remove(folder / "reserve");
        return error;
      }
    }
    ADD_FAILURE() << "the disk never filled";
    return Error("00000", L"no error");
  };
  expect_later_transactions_work(connection, observer, fill_the_disk);
}

// Until it is ended, a transaction that SQLite rolled back runs no more
// statements, and its commit throws: nothing of it is stored.
TEST_P(SqliteEndedTransactionTest, TheEndedTransactionStoresNothingMore) {
  std::unique_ptr<Connection> observer = connect();
  db().begin();
  insert(db(), L"a");
  insert_or_rollback(db());
  EXPECT_TRUE(db().in_transaction());
  EXPECT_EQ(error_of([&] { insert(db(), L"b"); }).sqlstate(), sqlstate::kTransactionRolledBack);
  EXPECT_EQ(error_of([&] { db().commit(); }).sqlstate(), sqlstate::kTransactionRolledBack);
  EXPECT_FALSE(db().in_transaction());
  EXPECT_EQ(names(*observer), std::vector<std::wstring>{});
}

TOLMIRA_DB_TEST_SUITE_ON(SqliteEndedTransactionTest, Engine::sqlite);

}  // namespace
}  // namespace tolmira::odbc
