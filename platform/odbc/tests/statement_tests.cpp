/*
 * Checks a statement's count of changed rows, a statement with no rows to fetch, use after its
 * connection closed, and the diagnostics a failed statement carries.
 */
#include <gtest/gtest.h>

#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/tests/sample_table.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

// Every test starts with three rows named n, numbered 1 to 3.
class StatementTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_sample_table(db());
    for (std::int32_t i = 1; i <= 3; ++i) db().execute(L"INSERT INTO SAMPLE (NAME, NUM32) VALUES ('n', ?)", {i});
  }
};

TEST_P(StatementTest, RowsAffectedCountsChangedRowsAndNoMatchIsNoError) {
  // Numbers 2 and 3 lie above 1, so two rows change; a statement that matches nothing counts 0 and
  // does not throw.
  EXPECT_EQ(db().execute(L"UPDATE SAMPLE SET NAME = ? WHERE NUM32 > ?", {L"m", 1}), 2);
  EXPECT_EQ(db().execute(L"UPDATE SAMPLE SET NAME = ? WHERE NUM32 > ?", {L"m", 99}), 0);
  EXPECT_EQ(db().execute(L"DELETE FROM SAMPLE WHERE NUM32 = ?", {99}), 0);
  EXPECT_EQ(db().execute(L"DELETE FROM SAMPLE WHERE NUM32 = ?", {1}), 1);
}

TEST_P(StatementTest, StatementWithoutRowsFetchesNothing) {
  Statement insert(db(), L"INSERT INTO SAMPLE (NAME) VALUES (?)");
  insert.execute({L"x"});
  EXPECT_EQ(insert.column_count(), 0u);
  EXPECT_FALSE(insert.fetch());
}

TEST_P(StatementTest, StatementOutlivingItsConnectionFailsCleanly) {
  Statement select(db(), L"SELECT NUM32 FROM SAMPLE ORDER BY NUM32");
  select.execute();
  ASSERT_TRUE(select.fetch());
  // Once the connection is closed, the open statement's next run and any new statement on it
  // throw.
  db().disconnect();
  try {
    select.execute();
    ADD_FAILURE() << "a statement ran on a closed connection";
  } catch (const Error& error) {
    EXPECT_EQ(error.sqlstate(), sqlstate::kNoConnection);
  }
  EXPECT_THROW(Statement(db(), L"SELECT 1"), Error);
}

TEST_P(StatementTest, FailureCarriesTheDriverDiagnostics) {
  try {
    db().execute(L"SELECT NUM32 FROM \"Tëst東\"");
    ADD_FAILURE() << "a statement on a missing table ran";
  } catch (const Error& error) {
    // The driver's message comes back with the accented and CJK characters of the missing table's
    // name intact.
    EXPECT_NE(error.message().find(L"Tëst東"), std::wstring::npos) << error.what();
    EXPECT_EQ(error.sqlstate().size(), 5u);
    EXPECT_FALSE(error.connection_lost());
  }
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE"), 3);  // the connection goes on
}

TOLMIRA_DB_TEST_SUITE(StatementTest);

}  // namespace
}  // namespace tolmira::odbc
