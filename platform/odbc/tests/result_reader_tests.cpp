// Reading a statement's whole result on both engines: NULLs, texts cut to a
// bound width, wide text, empty results, too few columns and a failure while
// the rows are fetched.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>

#include "platform/odbc/error.h"
#include "platform/odbc/result/column_binding.h"
#include "platform/odbc/result/result_reader.h"
#include "platform/odbc/tests/sample_table.h"
#include "platform/text/text.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

// Each test starts on an empty sample table, made only once the base setup has not failed fatally.
class ResultReaderTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_sample_table(db());
  }
};

TEST_P(ResultReaderTest, ReadsEveryRowWithItsNulls) {
  db().execute(L"INSERT INTO SAMPLE (NAME, NUM32, STAMP) VALUES (?, ?, ?)",
               {L"first", 1, Timestamp{2024, 5, 6, 7, 8, 9, 0}});
  db().execute(L"INSERT INTO SAMPLE (NAME, NUM32, STAMP) VALUES (?, ?, ?)", {Value(), 2, Value()});
  ResultReader result(db(), L"SELECT NAME, NUM32, STAMP FROM SAMPLE WHERE NUM32 > ? ORDER BY NUM32", {0});
  EXPECT_EQ(result.column_count(), 3u);
  ASSERT_EQ(result.column_names().size(), 3u);
  // Compared ignoring case, as an engine may fold unquoted names.
  EXPECT_TRUE(text::iequals(result.column_names()[1], L"NUM32"));
  // read_rows(3) turns the first three columns of each row into optional texts: numbers arrive as
  // their digits, NULLs as no value.
  const std::vector<Row> rows = result.read_rows(3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], L"first");
  EXPECT_EQ(rows[0][1], L"1");
  EXPECT_EQ(rows[1][0], std::nullopt);
  EXPECT_EQ(rows[1][2], std::nullopt);

  std::wstring name = L"old";
  std::int32_t number = 0;
  time::DateTime stamp;
  const std::vector<ColumnBinding> bindings{ColumnBinding::text(L"NAME", name), ColumnBinding::int32(L"NUM32", number),
                                            ColumnBinding::date_time(L"STAMP", stamp)};
  // read_row fills each bound variable from its cell and reports per column whether a value came.
  // For the second row the NULL text empties the name and the NULL stamp gets a null status, while
  // NUM32 takes 2.
  EXPECT_EQ(read_row(bindings, rows[0]), std::vector<CellState>(3, CellState::value));
  EXPECT_EQ(name, L"first");
  EXPECT_EQ(stamp.format(L"%Y-%m-%d %H:%M:%S"), L"2024-05-06 07:08:09");
  EXPECT_EQ(read_row(bindings, rows[1]), (std::vector{CellState::null, CellState::value, CellState::null}));
  EXPECT_EQ(name, L"");
  EXPECT_EQ(number, 2);
  EXPECT_EQ(stamp.status(), time::DateTime::Status::null);
}

TEST_P(ResultReaderTest, RowsAreCutToTheColumnsRead) {
  db().execute(L"INSERT INTO SAMPLE (NAME, NUM32) VALUES ('a', 1)");
  ResultReader result(db(), L"SELECT NAME, NUM32 FROM SAMPLE");
  const std::vector<Row> rows = result.read_rows(1);
  ASSERT_EQ(rows.size(), 1u);
  // Asked for one column, each row keeps only NAME although NUM32 was selected too.
  EXPECT_EQ(rows[0], Row{L"a"});
}

TEST_P(ResultReaderTest, WideTextSurvivesAndIsCutAtTheBoundWidth) {
  // The note holds a character outside the Basic Multilingual Plane and 6000 more, and must come
  // back whole.
  const std::wstring wide = L"Grüße 東京 😀 " + std::wstring(6000, L'é');
  db().execute(L"INSERT INTO SAMPLE (NAME, NOTE) VALUES (?, ?)", {L"Ünïcödé東京", wide});
  ResultReader result(db(), L"SELECT NAME, NOTE FROM SAMPLE");
  const std::vector<Row> rows = result.read_rows(2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], wide);

  wchar_t name[8];  // seven characters and the terminator
  std::wstring note;
  const std::vector<ColumnBinding> bindings{ColumnBinding::fixed_text(L"NAME", name, std::size(name)),
                                            ColumnBinding::text(L"NOTE", note)};
  // The name has nine characters. The eight-wide buffer keeps the first seven and a terminator and
  // reports truncation, while the string binding takes the whole note.
  EXPECT_EQ(read_row(bindings, rows[0]), (std::vector{CellState::truncated, CellState::value}));
  EXPECT_EQ(std::wstring(name), L"Ünïcödé");
  EXPECT_EQ(note, wide);
}

TEST_P(ResultReaderTest, EmptyResultHasItsColumnsAndNoRows) {
  ResultReader result(db(), L"SELECT NAME, NUM32 FROM SAMPLE WHERE NUM32 = ?", {42});
  // With no rows the result still describes both selected columns.
  EXPECT_EQ(result.column_count(), 2u);
  EXPECT_TRUE(result.read_rows(2).empty());
}

TEST_P(ResultReaderTest, StatementWithoutResultHasNoColumns) {
  // The INSERT is run by the reader (the count below is 1) and has no columns, so reading none
  // yields no rows.
  ResultReader result(db(), L"INSERT INTO SAMPLE (NAME) VALUES (?)", {L"x"});
  EXPECT_EQ(result.column_count(), 0u);
  EXPECT_TRUE(result.read_rows(0).empty());
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE"), 1);
}

TEST_P(ResultReaderTest, FewerColumnsThanReadFails) {
  db().execute(L"INSERT INTO SAMPLE (NAME) VALUES ('a')");
  ResultReader result(db(), L"SELECT NAME FROM SAMPLE");
  try {
    // Asking two columns of a one-column result throws instead of padding the row.
    result.read_rows(2);
    ADD_FAILURE() << "two columns read from one";
  } catch (const Error& error) {
    EXPECT_EQ(error.sqlstate(), sqlstate::kNoSuchColumn);
  }
}

TEST_P(ResultReaderTest, FailedStatementThrowsTheDriverError) {
  try {
    // The constructor runs the statement, so it throws; any five-character SQLSTATE from the
    // driver is accepted.
    ResultReader result(db(), L"SELECT NOSUCHCOLUMN FROM SAMPLE");
    ADD_FAILURE() << "a missing column was selected";
  } catch (const Error& error) {
    EXPECT_EQ(error.sqlstate().size(), 5u);
  }
}

// The third row fails while it is fetched: the engine computes it only then.
TEST_P(ResultReaderTest, FailureWhileFetchingReturnsNoRows) {
  for (std::int32_t i = 1; i <= 5; ++i) db().execute(L"INSERT INTO SAMPLE (NUM32) VALUES (?)", {i});
  // The drivers compute rows as they are fetched only when told so:
  // psqlodbc through a cursor, sqliteodbc through SQLite's step calls.
  auto cursor = std::make_unique<Connection>(database().connection_string() + (engine() == Engine::postgresql
                                                                                   ? L";UseDeclareFetch=1;Fetch=1"
                                                                                   : L";StepAPI=1"));
  // No ORDER BY: a sort would compute every row before the first is fetched.
  const wchar_t* failing_on_three =
      engine() == Engine::sqlite
          ? L"SELECT CASE WHEN NUM32 = 3 THEN abs(-9223372036854775807 - 1) ELSE NUM32 END FROM SAMPLE"
          : L"SELECT 6 / (NUM32 - 3) FROM SAMPLE";
  // Held in an optional so that it can be built inside ASSERT_NO_THROW and read after. Building
  // must not fail, as only row 3 is bad: in SQLite the absolute value of the smallest 64-bit
  // integer overflows, in PostgreSQL 6 is divided by zero.
  std::optional<ResultReader> result;
  ASSERT_NO_THROW(result.emplace(*cursor, failing_on_three));
  try {
    // The error reaches the caller rather than the rows fetched before it.
    result->read_rows(1);
    ADD_FAILURE() << "the failing row was read";
  } catch (const Error& error) {
    EXPECT_EQ(error.sqlstate().size(), 5u);
    // The failure belongs to the statement, not to the session.
    EXPECT_FALSE(error.connection_lost());
  }
  EXPECT_EQ(cursor->query_int64(L"SELECT COUNT(*) FROM SAMPLE"), 5);  // the connection goes on
}

TOLMIRA_DB_TEST_SUITE(ResultReaderTest);

}  // namespace
}  // namespace tolmira::odbc
