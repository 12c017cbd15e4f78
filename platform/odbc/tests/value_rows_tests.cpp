/*
 * Tests of ValueRows, which gives the SQL text of a row source of typed columns (source()) and the
 * parameter values it needs (append_parameters, append_key_parameters). The first test writes
 * awkward texts, NULLs and timestamps through an INSERT ... SELECT and reads them back unchanged.
 * The second test fills a 20000-row keyed table and runs an UPDATE ... FROM. It checks that the
 * planner uses the key index and that keys match without regard to case. It also checks the count
 * and sum of the updated rows, and that engines other than SQLite give the same text for one row
 * as for many.
 */
#include "platform/odbc/statement/value_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/odbc/statement/statement.h"
#include "platform/odbc/tests/sample_table.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

class ValueRowsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_sample_table(db());
  }
};

using Row = std::tuple<std::optional<std::int32_t>, std::optional<std::wstring>, std::optional<std::wstring>,
                       std::optional<Timestamp>>;

// Texts that an array's text would take apart unless quoted, and NULLs of
// every kind, come back as they were written.
TEST_P(ValueRowsTest, RowsOfEveryKindArriveAsWritten) {
  const std::vector<Row> written = {
      {1, L"Key\"One\\", L"a \"quoted\" \\back\\slash\\", Timestamp{2024, 2, 29, 23, 59, 58, 123000000}},
      {2, L"{braces},commas", L"NULL", Timestamp{1999, 12, 31, 0, 0, 1, 0}},
      {3, L"", L"  blanks  ", std::nullopt},
      {-4, std::nullopt, L"Grüße 東京 😀", Timestamp{2038, 1, 19, 3, 14, 8, 0}},
      {std::nullopt, L"last", std::nullopt, std::nullopt},
  };
  // The kinds are given in column order, and the SQL refers to the columns as column1 to column4.
  ValueRows rows(engine(), {RowValueKind::integer, RowValueKind::key, RowValueKind::text, RowValueKind::timestamp});
  // Each tuple gives one row whose values must follow the order of the kinds.
  for (const auto& [number, name, note, stamp] : written) rows.add({number, name, note, stamp});
  EXPECT_EQ(rows.size(), written.size());
  std::vector<Value> values;
  // The values must be in the order that the text of source() expects them.
  rows.append_parameters(values);
  db().execute(L"INSERT INTO SAMPLE (NUM32, NAME, NOTE, STAMP) SELECT column1, column2, column3, column4 FROM " +
                   rows.source() + L" AS v",
               values);

  Statement select(db(), L"SELECT NUM32, NAME, NOTE, STAMP FROM SAMPLE ORDER BY ID");
  select.execute();
  std::vector<Row> read;
  while (select.fetch()) {
    const std::optional<std::int64_t> number = select.get_int64(1);
    // NUM32 is read as int64 and narrowed back so that it compares with the written tuple, and a
    // NULL stays nullopt.
    read.emplace_back(number ? std::optional<std::int32_t>(static_cast<std::int32_t>(*number)) : std::nullopt,
                      select.get_text(2), select.get_text(3), select.get_timestamp(4));
  }
  EXPECT_EQ(read, written);
}

// An update from many rows finds each by the key column's index, without
// regard to case, and its text is the same whatever the number of rows on
// PostgreSQL, so that it is prepared once.
TEST_P(ValueRowsTest, AnUpdateFindsItsRowsByTheKeysIndex) {
  const bool sqlite = engine() == Engine::sqlite;
  // The key column ignores case on both engines (NOCASE or CITEXT), so "KEY81" below matches the
  // stored "key81".
  db().execute(std::wstring(L"CREATE TABLE KEYED (NAME ") + (sqlite ? L"VARCHAR(255) COLLATE NOCASE" : L"CITEXT") +
               L" NOT NULL PRIMARY KEY, PART INTEGER)");
  // Creates the keys key1 to key20000, each with PART 0.
  db().execute(L"WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 20000) "
               L"INSERT INTO KEYED SELECT 'key' || n, 0 FROM k");
  // The statistics let the planner weigh the index against a full scan.
  db().execute(L"ANALYZE KEYED");
  const auto update = [&](const ValueRows& rows) {
    return L"UPDATE KEYED SET PART = v.column1 FROM " + rows.source() +
           L" AS v WHERE KEYED.NAME = v.column2 AND KEYED.NAME " + rows.key_condition();
  };
  const auto values = [](const ValueRows& rows) {
    std::vector<Value> all;
    rows.append_parameters(all);
    // The key parameters follow the row parameters, the same order in which update() places
    // source() and key_condition().
    rows.append_key_parameters(all);
    return all;
  };
  ValueRows rows(engine(), {RowValueKind::integer, RowValueKind::key});
  // The keys are 1, 81, ..., 19921, which is 250 rows, written in upper case to test matching
  // without regard to case.
  for (int key = 1; key <= 20000; key += 80) rows.add({key, L"KEY" + std::to_wstring(key)});

  Statement plan(db(), std::wstring(sqlite ? L"EXPLAIN QUERY PLAN " : L"EXPLAIN ") + update(rows));
  plan.execute(values(rows));
  std::wstring text;
  while (plan.fetch()) text += plan.get_text(sqlite ? 4 : 1).value_or(L"") + L"\n";
  EXPECT_EQ(text.find(sqlite ? L"SCAN KEYED" : L"Seq Scan on keyed"), std::wstring::npos) << text;

  EXPECT_EQ(db().execute(update(rows), values(rows)), 250);
  // The sum of the arithmetic series 1, 81, ..., 19921 is 250 * 19922 / 2 = 2490250.
  EXPECT_EQ(db().query_int64(L"SELECT SUM(PART) FROM KEYED"), 250 * (1 + 19921) / 2);

  ValueRows one(engine(), {RowValueKind::integer, RowValueKind::key});
  one.add({2, L"key2"});
  // The text for one row equals the text for 250 rows on every engine but SQLite.
  EXPECT_EQ(update(one) == update(rows), !sqlite);
}

TOLMIRA_DB_TEST_SUITE(ValueRowsTest);

}  // namespace
}  // namespace tolmira::odbc
