// Statements kept prepared on a connection: run again with new values on
// the same prepared statement, seeing other connections' writes between
// runs, nested use of one text, failed runs and table changes that must
// not leave a spoilt statement behind, and a connection made again (or lost)
// that prepares again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/odbc/error.h"
#include "platform/odbc/result/result_reader.h"
#include "platform/odbc/statement/kept_statements.h"
#include "platform/odbc/tests/sample_table.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

constexpr const wchar_t* kByNumber = L"SELECT NAME FROM SAMPLE WHERE NUM32 = ? ORDER BY ID";

class KeptStatementTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_sample_table(db());
  }
  void add(Connection& connection, const wchar_t* name, std::int32_t number) {
    connection.execute(L"INSERT INTO SAMPLE (NAME, NUM32) VALUES (?, ?)", {name, number});
  }
  // The names of the rows with this number, read as a recordset reads them.
  std::vector<std::wstring> names(Connection& connection, std::int32_t number) {
    ResultReader result(connection, kByNumber, {number});
    std::vector<std::wstring> found;
    for (const Row& row : result.read_rows(1)) found.push_back(row[0].value_or(L"NULL"));
    return found;
  }
  // The statement that the text is kept on now.
  const Statement* kept(std::wstring_view sql) {
    const KeptStatement statement = db().keep(sql);
    return &*statement;
  }
  using Names = std::vector<std::wstring>;
};

TEST_P(KeptStatementTest, RunsAgainWithNewValuesOnTheSameStatement) {
  add(db(), L"one", 1);
  add(db(), L"two", 2);
  add(db(), L"two again", 2);
  const struct {
    std::int32_t number;
    Names names;
  } cases[] = {{1, {L"one"}}, {2, {L"two", L"two again"}}, {3, {}}, {1, {L"one"}}};
  const Statement* first = nullptr;
  for (const auto& c : cases) {
    EXPECT_EQ(names(db(), c.number), c.names) << c.number;
    if (first == nullptr) first = kept(kByNumber);
    EXPECT_EQ(kept(kByNumber), first) << "prepared again for " << c.number;
  }
  // The inserts ran on one kept statement too.
  EXPECT_EQ(db().kept_statements(), 2u);
}

// A statement that begins with WITH reads or writes rows too: it is kept,
// and does not free the others as a change of the tables' definitions would.
TEST_P(KeptStatementTest, AStatementWithACommonTableExpressionIsKeptBesideTheOthers) {
  add(db(), L"one", 1);
  const std::size_t kept_before = db().kept_statements();
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(db().query_int64(L"WITH numbers AS (SELECT NUM32 FROM SAMPLE) SELECT COUNT(*) FROM numbers"), 1);
  }
  EXPECT_EQ(db().kept_statements(), kept_before + 1);
}

TEST_P(KeptStatementTest, SeesWhatAnotherConnectionWroteBetweenRuns) {
  const std::unique_ptr<Connection> other = connect();
  EXPECT_EQ(names(db(), 1), Names{});
  add(*other, L"written elsewhere", 1);
  EXPECT_EQ(names(db(), 1), Names{L"written elsewhere"});
  // The kept statement holds no lock that keeps the other connection waiting.
  other->execute(L"DELETE FROM SAMPLE WHERE NUM32 = ?", {1});
  EXPECT_EQ(names(db(), 1), Names{});
}

TEST_P(KeptStatementTest, ATextLentAlreadyGetsAStatementOfItsOwn) {
  add(db(), L"one", 1);
  add(db(), L"two", 2);
  KeptStatement outer = db().keep(kByNumber);
  outer->execute({1});
  ASSERT_TRUE(outer->fetch());
  EXPECT_EQ(names(db(), 2), Names{L"two"});
  EXPECT_EQ(outer->get_text(1), L"one");
  EXPECT_EQ(db().kept_statements(), 2u);
}

// PostgreSQL would settle on one plan for every run from the sixth on, made
// with the table as it was then, and keep it as the table grows.
TEST_P(KeptStatementTest, EachRunIsPlannedForItsValuesAndTheTableAsItIsThen) {
  db().execute(L"ANALYZE SAMPLE");
  for (std::int32_t number = 1; number <= 8; ++number) EXPECT_EQ(names(db(), number), Names{});
  if (engine() == Engine::postgresql) {
    EXPECT_EQ(db().query_int64(L"SELECT SUM(generic_plans) * 100 + SUM(custom_plans) FROM pg_prepared_statements "
                               L"WHERE statement LIKE 'SELECT NAME FROM SAMPLE WHERE NUM32 = %'"),
              8)
        << "each of the 8 runs planned for its own, none on a plan kept";
  }
  db().execute(L"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
               L"INSERT INTO SAMPLE (NAME, NUM32) SELECT 'grown', i FROM n");
  EXPECT_EQ(names(db(), 8), Names{L"grown"});
}

TEST_P(KeptStatementTest, AFailedRunIsNotKept) {
  db().execute(L"CREATE UNIQUE INDEX SAMPLE_NAME ON SAMPLE (NAME)");
  add(db(), L"one", 1);
  const std::size_t kept_before = db().kept_statements();
  EXPECT_THROW(add(db(), L"one", 2), Error);
  EXPECT_EQ(db().kept_statements(), kept_before - 1);
  add(db(), L"two", 2);
  EXPECT_EQ(names(db(), 2), Names{L"two"});
}

TEST_P(KeptStatementTest, ATableDefinedAgainIsReadWithItsNewColumns) {
  add(db(), L"one", 1);
  EXPECT_EQ(names(db(), 1), Names{L"one"});
  db().execute(L"DROP TABLE SAMPLE");
  EXPECT_EQ(db().kept_statements(), 0u);
  db().execute(L"CREATE TABLE SAMPLE (NUM32 INTEGER, NAME VARCHAR(20), ID INTEGER)");
  db().execute(L"INSERT INTO SAMPLE (NUM32, NAME, ID) VALUES (?, ?, ?)", {1, L"redefined", 1});
  EXPECT_EQ(names(db(), 1), Names{L"redefined"});
}

TEST_P(KeptStatementTest, AConnectionMadeAgainPreparesAgain) {
  add(db(), L"one", 1);
  EXPECT_EQ(names(db(), 1), Names{L"one"});
  db().disconnect();
  EXPECT_EQ(db().kept_statements(), 0u);
  db().connect(database().connection_string());
  EXPECT_EQ(names(db(), 1), Names{L"one"});
  EXPECT_EQ(db().kept_statements(), 1u);
}

TEST_P(KeptStatementTest, KeepsAtMostItsNumberOfTexts) {
  for (std::size_t i = 0; i < kKeptStatements + 10; ++i) {
    db().query_int64(L"SELECT COUNT(*) + " + std::to_wstring(i) + L" FROM SAMPLE");
  }
  EXPECT_EQ(db().kept_statements(), kKeptStatements);
}

TOLMIRA_DB_TEST_SUITE(KeptStatementTest);

// A session that the server ended: the kept statement fails with the lost
// connection and is not kept; connected again, the text is prepared anew.
class LostKeptStatementTest : public KeptStatementTest {};

TEST_P(LostKeptStatementTest, ALostConnectionPreparesAgainWhenMadeAgain) {
  std::unique_ptr<Connection> victim = connect();
  add(*victim, L"one", 1);
  EXPECT_EQ(names(*victim, 1), Names{L"one"});
  const std::optional<std::int64_t> pid = victim->query_int64(L"SELECT pg_backend_pid()");
  ASSERT_TRUE(pid);
  // Waits (up to a minute) until the session has ended.
  ASSERT_EQ(db().query_int64(L"SELECT CAST(pg_terminate_backend(CAST(? AS INTEGER), 60000) AS INTEGER)", {*pid}), 1);

  try {
    names(*victim, 1);
    ADD_FAILURE() << "a kept statement ran on an ended session";
  } catch (const Error& error) {
    EXPECT_TRUE(error.connection_lost()) << error.what();
  }
  victim->connect(database().connection_string());
  EXPECT_EQ(names(*victim, 1), Names{L"one"});
}

TOLMIRA_DB_TEST_SUITE_ON(LostKeptStatementTest, Engine::postgresql);

}  // namespace
}  // namespace tolmira::odbc
