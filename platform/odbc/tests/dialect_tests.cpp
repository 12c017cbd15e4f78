#include "platform/odbc/dialect.h"

#include <gtest/gtest.h>

#include "platform/odbc/error.h"
#include "platform/odbc/tests/sample_table.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

class DialectTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_sample_table(db());
  }
  const Dialect& dialect() { return db().dialect(); }
};

TEST_P(DialectTest, EngineIsTheOneConnectedTo) { EXPECT_EQ(db().engine(), engine()); }

TEST_P(DialectTest, LastInsertIdIsTheIdentityOfTheNewRow) {
  db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {L"first"});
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
  EXPECT_FALSE(dialect().table_exists(db(), L"' OR 1=1 --"));
}

TEST_P(DialectTest, UnknownColumnIsRecognised) {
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

TOLMIRA_DB_TEST_SUITE(DialectTest);

}  // namespace
}  // namespace tolmira::odbc
