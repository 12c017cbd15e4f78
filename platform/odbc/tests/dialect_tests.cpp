/*
 * Runs each Dialect method against every engine the suite is instantiated for. SetUp creates the
 * sample table on the fixture's connection before each test. Each test then calls a Dialect method
 * with db() and checks its effect through plain SQL. Tests branch where SQLite and PostgreSQL
 * differ in syntax or in what they support.
 */
#include "platform/odbc/dialect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/tests/sample_table.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

class DialectTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // After a fatal failure in the base setup, the table is not created, so the test stops without
    // using a connection that failed.
    if (HasFatalFailure()) return;
    create_sample_table(db());
  }
  const Dialect& dialect() { return db().dialect(); }
};

TEST_P(DialectTest, EngineIsTheOneConnectedTo) { EXPECT_EQ(db().engine(), engine()); }

TEST_P(DialectTest, LastInsertIdIsTheIdentityOfTheNewRow) {
  db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {L"first"});
  // Read right after each insert, on the same connection.
  const std::int64_t first = dialect().last_insert_id(db());
  db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {L"second"});
  const std::int64_t second = dialect().last_insert_id(db());
  EXPECT_NE(first, second);
  EXPECT_EQ(db().query_int64(L"SELECT ID FROM SAMPLE WHERE NAME = ?", {L"second"}), second);
}

TEST_P(DialectTest, TableExistsIgnoresLetterCase) {
  EXPECT_TRUE(dialect().table_exists(db(), L"SAMPLE"));
  EXPECT_TRUE(dialect().table_exists(db(), L"sample"));
  EXPECT_FALSE(dialect().table_exists(db(), L"SAMPLES"));
  // A name shaped to widen a query's condition must match no table.
  EXPECT_FALSE(dialect().table_exists(db(), L"' OR 1=1 --"));
}

TEST_P(DialectTest, UnknownColumnIsRecognised) {
  // A statement that succeeds yields an Error with SQLSTATE 00000, so each check sees some error.
  // A missing table must count neither as an unknown column nor as busy.
  const auto error_of = [&](const wchar_t* sql) {
    try {
      db().execute(sql);
    } catch (const Error& error) {
      return error;
    }
    return Error("00000", L"no error");
  };
  EXPECT_TRUE(dialect().is_unknown_column(error_of(L"SELECT NOSUCHCOLUMN FROM SAMPLE")));
  EXPECT_FALSE(dialect().is_unknown_column(error_of(L"SELECT NAME FROM NOSUCHTABLE")));
  EXPECT_FALSE(dialect().is_busy(error_of(L"SELECT NAME FROM NOSUCHTABLE")));
}

TEST_P(DialectTest, TriggerExistsOnItsTableIgnoringLetterCase) {
  db().execute(L"CREATE TABLE SAMPLE_LOG (NAME VARCHAR(255))");
  if (engine() == Engine::sqlite) {
    db().execute(L"CREATE TRIGGER SAMPLE_ADDED AFTER INSERT ON SAMPLE "
                 L"BEGIN INSERT INTO SAMPLE_LOG (NAME) VALUES (NEW.NAME); END");
  } else {
    // PostgreSQL triggers run a function, so the function is created first. SQLite takes the body
    // inline.
    db().execute(L"CREATE FUNCTION SAMPLE_NOTE() RETURNS trigger LANGUAGE plpgsql AS "
                 L"$$ BEGIN INSERT INTO SAMPLE_LOG (NAME) VALUES (NEW.NAME); RETURN NULL; END $$");
    db().execute(L"CREATE TRIGGER SAMPLE_ADDED AFTER INSERT ON SAMPLE FOR EACH ROW EXECUTE FUNCTION SAMPLE_NOTE()");
  }
  EXPECT_TRUE(dialect().trigger_exists(db(), L"SAMPLE", L"SAMPLE_ADDED"));
  EXPECT_TRUE(dialect().trigger_exists(db(), L"sample", L"sample_added"));
  // The trigger exists only on the table it was created on.
  EXPECT_FALSE(dialect().trigger_exists(db(), L"SAMPLE_LOG", L"SAMPLE_ADDED"));
  EXPECT_FALSE(dialect().trigger_exists(db(), L"SAMPLE", L"SAMPLE_REMOVED"));
}

// Times written by the database's own clock, kept in a TIMESTAMP column,
// compare as the moments they are.
TEST_P(DialectTest, TimesByTheDatabasesClockCompareAsTheirMoments) {
  // seconds_ago_sql is an expression with one parameter: that many seconds before the database's
  // clock. The rows go in out of time order, so the ORDER BY result cannot come from insertion
  // order.
  const std::wstring insert = L"INSERT INTO SAMPLE (NAME, STAMP) VALUES (?, " + dialect().seconds_ago_sql() + L")";
  db().execute(insert, {L"now", std::int32_t{0}});
  db().execute(insert, {L"an hour ago", std::int32_t{3600}});
  db().execute(insert, {L"a minute ago", std::int32_t{60}});
  Statement order(db(), L"SELECT NAME FROM SAMPLE ORDER BY STAMP");
  order.execute();
  std::vector<std::wstring> names;
  while (order.fetch()) names.push_back(order.get_text(1).value_or(L""));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"an hour ago", L"a minute ago", L"now"}));
  // Only the rows an hour and a minute back are older than 30 seconds.
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE WHERE STAMP < " + dialect().seconds_ago_sql(),
                             {std::int32_t{30}}),
            2);
}

TEST_P(DialectTest, CommitsNeedNotWaitForTheDisk) {
  dialect().commit_without_waiting_for_disk(db());
  // SQLite's NORMAL is 1.
  const wchar_t* setting =
      engine() == Engine::sqlite
          ? L"PRAGMA synchronous"
          : L"SELECT CASE WHEN current_setting('synchronous_commit') = 'off' THEN 1 ELSE 0 END";
  // On PostgreSQL the CASE turns synchronous_commit being off into 1. The insert after it checks
  // that the connection still writes.
  EXPECT_EQ(db().query_int64(setting), 1);
  db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {L"kept"});
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE"), 1);
}

TEST_P(DialectTest, PlansCanBeMadeForSmallFrequentReads) {
  dialect().plan_for_small_frequent_reads(db());
  // Only PostgreSQL has settings to check. On SQLite the test checks only that reading and writing
  // still work.
  if (engine() == Engine::postgresql) {
    EXPECT_EQ(db().query_int64(L"SELECT CASE WHEN current_setting('jit') = 'off' AND "
                               L"current_setting('enable_bitmapscan') = 'off' AND "
                               L"current_setting('plan_cache_mode') = 'auto' THEN 1 ELSE 0 END"),
              1);
  }
  db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {L"read"});
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE"), 1);
}

TEST_P(DialectTest, TextKeysFindTheirRowsOnceWithoutRegardToCase) {
  for (const wchar_t* name : {L"Alpha", L"beta", L"Gamma", L"delta"}) {
    db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {name});
  }
  // "Beta" and "beta" both match the row "beta", which comes back once. "epsilon" matches nothing.
  const std::vector<Value> keys = {L"ALPHA", L"Beta", L"beta", L"epsilon"};
  Statement select(db(), L"SELECT NAME FROM SAMPLE WHERE NAME " + dialect().text_keys_condition(keys.size()) +
                             L" ORDER BY NAME");
  select.execute(dialect().text_keys_values(keys));
  std::vector<std::wstring> found;
  while (select.fetch()) found.push_back(select.get_text(1).value_or(L""));
  EXPECT_EQ(found, (std::vector<std::wstring>{L"Alpha", L"beta"}));
}

// A batch's keys among many rows, several rows a key, with the table's
// statistics gathered: PostgreSQL scanned the whole table for an IN list of
// them.
TEST_P(DialectTest, TextKeysAreReadByTheIndex) {
  const bool sqlite = engine() == Engine::sqlite;
  // The rows are stored as "key" plus a number and looked up as "KEY" plus a number. The key
  // column must therefore compare without case, through NOCASE on SQLite and CITEXT on PostgreSQL,
  // for its index to serve the lookup.
  db().execute(std::wstring(L"CREATE TABLE KEYED (NAME ") + (sqlite ? L"VARCHAR(255) COLLATE NOCASE" : L"CITEXT") +
               L" NOT NULL, PART INTEGER NOT NULL, PRIMARY KEY (NAME, PART))");
  // 10000 names times 5 parts makes 50000 rows. ANALYZE gives the planner real statistics.
  db().execute(L"WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 10000) "
               L"INSERT INTO KEYED SELECT 'key' || n, p.column1 FROM k "
               L"CROSS JOIN (VALUES (1), (2), (3), (4), (5)) AS p");
  db().execute(L"ANALYZE KEYED");
  std::vector<Value> keys;
  // Every 40th key, 1, 41, up to 9961, makes 250 keys.
  for (int key = 1; key <= 10000; key += 40) keys.emplace_back(L"KEY" + std::to_wstring(key));
  Statement plan(db(), std::wstring(sqlite ? L"EXPLAIN QUERY PLAN" : L"EXPLAIN") +
                           L" SELECT PART FROM KEYED WHERE NAME " + dialect().text_keys_condition(keys.size()));
  plan.execute(dialect().text_keys_values(keys));
  std::wstring text;
  while (plan.fetch()) text += plan.get_text(sqlite ? 4 : 1).value_or(L"") + L"\n";
  EXPECT_EQ(text.find(sqlite ? L"SCAN" : L"Seq Scan"), std::wstring::npos) << text;
  EXPECT_NE(text.find(sqlite ? L"USING COVERING INDEX" : L"keyed_pkey"), std::wstring::npos) << text;
}

// Several changes as one statement, where the engine has one: all of them
// or, when one of them fails, none.
TEST_P(DialectTest, ChangesAsOneStatementStandOrFallTogether) {
  const std::optional<std::wstring> one =
      dialect().changes_as_one({L"DELETE FROM SAMPLE WHERE NAME = ?", L"UPDATE SAMPLE SET NUM32 = ? WHERE NAME = ?",
                                L"INSERT INTO SAMPLE (NAME, NUM32) VALUES (?, ?)"});
  // SQLite has no single statement for several changes and gets no text.
  if (engine() == Engine::sqlite) {
    EXPECT_FALSE(one);
    return;
  }
  ASSERT_TRUE(one);
  for (const wchar_t* name : {L"old", L"kept"}) db().execute(L"INSERT INTO SAMPLE (NAME, NUM32) VALUES (?, 0)", {name});
  const auto rows = [&] {
    Statement select(db(), L"SELECT NAME, NUM32 FROM SAMPLE ORDER BY NAME");
    select.execute();
    std::vector<std::pair<std::wstring, std::int64_t>> found;
    while (select.fetch()) found.emplace_back(select.get_text(1).value_or(L""), select.get_int64(2).value_or(-1));
    return found;
  };
  using Rows = std::vector<std::pair<std::wstring, std::int64_t>>;

  // The parameters follow the three statements in order: delete "OLD", set NUM32 to 7 for "kept",
  // insert "new" with 1. The expected rows show that the delete removed "old".
  db().execute(*one, {L"OLD", 7, L"kept", L"new", 1});
  EXPECT_EQ(rows(), (Rows{{L"kept", 7}, {L"new", 1}}));

  // With NUM32 limited to 100, the insert of 100 fails after the delete and update in the same
  // statement. The rows match the earlier ones, so those two changes were undone.
  db().execute(L"ALTER TABLE SAMPLE ADD CHECK (NUM32 < 100)");
  EXPECT_THROW(db().execute(*one, {L"kept", 5, L"new", L"refused", 100}), Error);
  EXPECT_EQ(rows(), (Rows{{L"kept", 7}, {L"new", 1}}));
}

// Instantiates the suite for each engine the fixture provides.
TOLMIRA_DB_TEST_SUITE(DialectTest);

}  // namespace
}  // namespace tolmira::odbc
