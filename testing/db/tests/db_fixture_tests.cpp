/*
 * Tests the fixture itself. split_sql_script is checked without a database. DbFixtureTest, run on
 * both engines, checks that run_sql_script fills the fresh database and that an error from a bad
 * statement names its script.
 */
#include "testing/db/db_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "platform/text/text.h"

namespace tolmira::testing {
namespace {

TEST(SplitSqlScript, StatementsEndWithASemicolonAtTheEndOfALine) {
  // Cases: the final ';' and the line end are stripped, and a leading comment stays with its
  // statement. A ';' inside a line does not split, and a last statement with no line end still
  // counts.
  const struct {
    const wchar_t* script;
    std::vector<std::wstring> statements;
  } cases[] = {
      {L"", {}},
      {L"-- only a comment\n", {}},
      {L"CREATE TABLE A (X INT);\nCREATE TABLE B (Y INT);\n", {L"CREATE TABLE A (X INT)", L"CREATE TABLE B (Y INT)"}},
      {L"-- header\nCREATE TABLE A (\n  X INT\n);  \r\n", {L"-- header\nCREATE TABLE A (\n  X INT\n)"}},
      {L"INSERT INTO T VALUES ('a;b', 1);\n-- trailing comment\n", {L"INSERT INTO T VALUES ('a;b', 1)"}},
      {L"A;\r\nB;", {L"A", L"B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_sql_script(c.script), c.statements) << text::narrow(c.script);
}

TEST(SplitSqlScript, UnterminatedLastStatementIsRefused) {
  EXPECT_THROW(split_sql_script(L"CREATE TABLE A (X INT);\nCREATE TABLE B (Y INT)\n"), std::runtime_error);
}

class DbFixtureTest : public DbTest {};

TEST_P(DbFixtureTest, ScriptRunsOnTheFreshDatabase) {
  // The table is absent at first, which shows the database is fresh.
  EXPECT_FALSE(db().dialect().table_exists(db(), L"FIRST"));
  const std::filesystem::path script = database().folder() / "script.sql";
  // The non-ASCII value checks that the script's bytes are read as UTF-8.
  std::ofstream(script) << "-- two tables\nCREATE TABLE FIRST (\n  ID INTEGER\n);\n"
                           "CREATE TABLE SECOND (NAME VARCHAR(20));\n"
                           "INSERT INTO SECOND (NAME) VALUES ('Grüße');\n";
  run_sql_script(db(), script);
  EXPECT_TRUE(db().dialect().table_exists(db(), L"FIRST"));
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SECOND WHERE NAME = ?", {L"Grüße"}), 1);
  // A second connection sees the same database.
  EXPECT_TRUE(connect()->dialect().table_exists(db(), L"SECOND"));
}

TEST_P(DbFixtureTest, FailingStatementNamesTheScript) {
  const std::filesystem::path script = database().folder() / "broken.sql";
  // The first statement is valid, so the failure comes partway through the script.
  std::ofstream(script) << "CREATE TABLE OK (ID INTEGER);\nCREATE TABLE (;\n";
  try {
    run_sql_script(db(), script);
    ADD_FAILURE() << "a broken script ran";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("broken.sql"), std::string::npos) << error.what();
  }
}

TOLMIRA_DB_TEST_SUITE(DbFixtureTest);

}  // namespace
}  // namespace tolmira::testing
