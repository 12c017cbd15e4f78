// What a freshly created database holds, how it numbers new rows, and what
// the stored query returns.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/tests/expected_schema.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/text.h"
#include "testing/db/db_fixture.h"

namespace tolmira::db::tests {
namespace {

using Row = std::vector<std::optional<std::wstring>>;
// Lets expected rows be written as the table looks, with null where the database holds SQL NULL.
constexpr std::nullopt_t null = std::nullopt;

// Every column is read as optional text, nullopt for NULL, so numbers compare as their text (e.g.
// L"1000"). Columns are numbered from 1.
std::vector<Row> rows_of(odbc::Connection& db, const std::wstring& sql) {
  odbc::Statement statement(db, sql);
  statement.execute();
  std::vector<Row> rows;
  while (statement.fetch()) {
    Row row;
    for (std::size_t i = 1; i <= statement.column_count(); ++i) row.push_back(statement.get_text(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

class FreshDatabaseTest : public testing::DbTest {
 protected:
  // After a fatal failure in the base setup the schema is not created, and gtest then skips the
  // test body.
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_schema();
  }
};

TEST_P(FreshDatabaseTest, HoldsTheRowsANewDatabaseStartsWith) {
  // Named so the long expected rows read as the flags and counts they are.
  const std::wstring one = L"1";
  const std::wstring zero = L"0";
  const struct {
    const wchar_t* query;
    std::vector<Row> rows;
  } cases[] = {
      {L"SELECT DBNAME, POLLINTR, POLLINTP, UPDTHRD, RUNONCE, UPDSID, AUTOREFRESH, NEXTBOOT, DEFIMAGE, "
       L"WOLDELAY, WOLMAXRTRY, CLIENTSEC, SWCOMPRESS, IMPORTFLAG, IMPTPOLL, SNMPQRYRTRY, SNMPQRYTIMEOUT, "
       L"SNMPSETCMNT, SNMPGETCMNT, IMMDRECONCILE, CLINFOTIMEOUT, IPWALKTIMEOUT, QUBUTTON, QUTIMEOUT "
       L"FROM PARAMTR",
       {{L"Tolmira", L"1000", L"5000", L"3", one, null, L"10", zero, zero, L"5", L"4", zero, zero, zero, L"60",
         L"3", L"3", L"private", L"public", zero, L"30", L"2000", L"7", L"120"}}},
      {L"SELECT * FROM LOGOPTIONS",
       {{L"Tolmira", one, one, one, one, one, one, one, one, one, one, one, one, one, one, one}}},
      {L"SELECT * FROM GROUPTYPE ORDER BY GROUPNM",
       {{L"group1", L"Group 1", zero, null},
        {L"group2", L"Group 2", zero, null},
        {L"group3", L"Group 3", zero, null},
        {L"group4", L"Group 4", zero, null},
        {L"group5", L"Group 5", zero, null},
        {L"group6", L"Group 6", zero, null}}},
      {L"SELECT * FROM CLNTVIEW", {{L"All Clients", null, null, null, null}}},
      {L"SELECT * FROM SWREPS", {{one, L"MASTER", null, null, null, null, null, null}}},
      {L"SELECT VERSIONID, VERSION, COMPATIBLE, SWVERSION FROM VERSION", {{one, L"3.02", zero, L"3.02"}}},
  };
  // The trace narrows the query text so a failing case names its query.
  for (const auto& c : cases) {
    SCOPED_TRACE(text::narrow(c.query));
    EXPECT_EQ(rows_of(db(), c.query), c.rows);
  }

  // The timestamps are left out of the text queries above and read as timestamps here:
  // RECONCILETIME has a fixed seeded value, while CONVERTIME only has to be set.
  odbc::Statement times(db(), L"SELECT RECONCILETIME, (SELECT CONVERTIME FROM VERSION) FROM PARAMTR");
  times.execute();
  ASSERT_TRUE(times.fetch());
  EXPECT_EQ(times.get_timestamp(1), (odbc::Timestamp{2000, 1, 1, 2, 0, 0, 0}));
  EXPECT_TRUE(times.get_timestamp(2).has_value());
}

TEST_P(FreshDatabaseTest, EveryOtherTableIsEmpty) {
  // The six tables that the first test finds seeded with rows.
  const std::set<std::string_view> seeded = {"PARAMTR", "LOGOPTIONS", "GROUPTYPE", "CLNTVIEW", "SWREPS",
                                             "VERSION"};
  for (const Relation& relation : expected_tables()) {
    if (seeded.contains(relation.name)) continue;
    SCOPED_TRACE(relation.name);
    // The table name is appended to the SQL text because a parameter cannot stand for a table
    // name.
    EXPECT_EQ(db().query_int64(L"SELECT count(*) FROM " + text::widen(relation.name)), 0);
  }
}

// A fresh LOG or RTPEND starts at 1. SWREPS and VERSION already hold one seeded row numbered 1, so
// their first new row must get 2, not repeat 1.
TEST_P(FreshDatabaseTest, TheDatabaseNumbersNewRowsAfterTheSeededOnes) {
  const struct {
    const wchar_t* insert;
    std::int64_t first;
  } cases[] = {
      {L"INSERT INTO LOG (ACTION) VALUES (?)", 1},
      {L"INSERT INTO RTPEND (ACTION) VALUES (?)", 1},
      {L"INSERT INTO SWREPS (SWREPNAME) VALUES (?)", 2},
      {L"INSERT INTO VERSION (VERSION) VALUES (?)", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::narrow(c.insert));
    // Two inserts per table show the numbers also go on by one: e.g. SWREPS gives 2, then 3.
    db().execute(c.insert, {L"first"});
    EXPECT_EQ(db().dialect().last_insert_id(db()), c.first);
    db().execute(c.insert, {L"second"});
    EXPECT_EQ(db().dialect().last_insert_id(db()), c.first + 1);
  }
}

// Code 9999 has no ERRCODE row, yet its log row must still be listed with null texts, so the query
// has to keep log rows that find no match.
TEST_P(FreshDatabaseTest, TheLogQueryKeepsRowsWhoseCodeHasNoTexts) {
  db().execute(L"INSERT INTO ERRCODE (ERRCODE, ERRSDESC, ERRLDESC) VALUES (?, ?, ?)",
               {std::int32_t{5}, L"Short text", L"Long text"});
  db().execute(L"INSERT INTO LOG (ACTION, ERRCODE) VALUES (?, ?)", {L"Deleted update", std::int32_t{5}});
  db().execute(L"INSERT INTO LOG (ACTION, ERRCODE, ERRDESC) VALUES (?, ?, ?)",
               {L"Scheduled update", std::int32_t{9999}, L"Share not reachable"});

  // The log is fresh, so the two inserts are numbered 1 and 2 and the ORDER BY gives them in that
  // order.
  EXPECT_EQ(rows_of(db(), L"SELECT TRANSID, ACTION, ERRSDESC, ERRLDESC, ERRCODE, ERRDESC "
                          L"FROM qryLogWithErrDesc ORDER BY TRANSID"),
            (std::vector<Row>{{L"1", L"Deleted update", L"Short text", L"Long text", L"5", null},
                              {L"2", L"Scheduled update", null, null, L"9999", L"Share not reachable"}}));
}

// Instantiates the fixture's TEST_P tests; they run under engine() and db() of each instance.
TOLMIRA_DB_TEST_SUITE(FreshDatabaseTest);

}  // namespace
}  // namespace tolmira::db::tests
