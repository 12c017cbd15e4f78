#pragma once
// Database tests written once and run on both engines.
//
//   class PendingTest : public tolmira::testing::DbTest {};
//   TEST_P(PendingTest, Something) { create_schema(); db().execute(...); }
//   TOLMIRA_DB_TEST_SUITE(PendingTest);
//
// Each test gets a fresh, empty database: SQLite, a new empty file in a
// temporary folder; PostgreSQL, a database with a unique name created on the
// test server named by $TOLMIRA_TEST_PG (an ODBC connection string without a
// Database attribute, exported by testing/peers/postgresql.sh), with the
// citext extension, and dropped after the test. Without $TOLMIRA_TEST_PG the PostgreSQL instance fails.
// A suite whose behaviour hangs on which letters the database folds runs
// on a third database as well (TOLMIRA_DB_TEST_SUITE_WITH_C_CTYPE).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/connection.h"

namespace tolmira::odbc {
// How GoogleTest prints a test's engine.
void PrintTo(Engine engine, std::ostream* out);
}  // namespace tolmira::odbc

namespace tolmira::testing {

// The letters of a PostgreSQL test database, by which citext compares
// texts: those of the test server (C.UTF-8, every letter folded as Unicode
// has it); the C character type (LC_CTYPE), as on a cluster made without a
// locale, under which the ASCII letters only are folded; or ICU's Turkish
// rules, under which I folds to the dotless i.
enum class TestLetters { server, c_ctype, turkish };

// The database a test runs on: the engine and, on PostgreSQL, its letters.
struct TestDatabaseKind {
  TestDatabaseKind(odbc::Engine engine, TestLetters letters = TestLetters::server)
      : engine(engine), letters(letters) {}
  odbc::Engine engine;
  TestLetters letters;
};
void PrintTo(const TestDatabaseKind& kind, std::ostream* out);

// "sqlite", "postgresql", "postgresql_c_ctype" or "postgresql_turkish", the
// suffix of each instance's name.
std::string engine_test_name(const ::testing::TestParamInfo<TestDatabaseKind>& info);

// A fresh, empty database that is removed when the object goes. Throws
// std::runtime_error (with the reason) when it cannot be made.
class TestDatabase {
 public:
  explicit TestDatabase(TestDatabaseKind kind);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  odbc::Engine engine() const { return engine_; }
  const std::wstring& connection_string() const { return connection_string_; }
  // A private temporary folder (SQLite keeps its file there); tests may put
  // files of their own in it.
  const std::filesystem::path& folder() const { return folder_; }

 private:
  odbc::Engine engine_;
  std::filesystem::path folder_;
  std::wstring connection_string_;
  std::unique_ptr<odbc::Connection> maintenance_;  // PostgreSQL only
  std::wstring name_;                              // PostgreSQL only
};

// The connection string with its Database attribute (a SQLite file, a
// PostgreSQL database) set to `database`.
std::wstring with_database(const std::wstring& connection_string, const std::wstring& database);

// The statements of a DDL script in which each statement ends with ';' at
// the end of a line; text after the last one must be blank or comments.
// Throws std::runtime_error otherwise.
std::vector<std::wstring> split_sql_script(std::wstring_view script);

// Runs every statement of a UTF-8 DDL script.
void run_sql_script(odbc::Connection& connection, const std::filesystem::path& script);

// Creates the system's schema and its first rows: db/<engine>.sql and then
// db/seed.sql under $TOLMIRA_SOURCE_DIR.
void create_schema(odbc::Connection& connection);

class DbTest : public ::testing::TestWithParam<TestDatabaseKind> {
 protected:
  void SetUp() override;
  void TearDown() override;

  odbc::Engine engine() const { return GetParam().engine; }
  // The database takes only the ASCII letters of case-insensitive texts for
  // equal to their other case (SQLite; PostgreSQL whose character type is C).
  bool folds_ascii_letters_only() const {
    return engine() == odbc::Engine::sqlite || GetParam().letters == TestLetters::c_ctype;
  }
  const TestDatabase& database() const { return *database_; }
  // The connection that SetUp opened to the test's database.
  odbc::Connection& db() { return *connection_; }
  // Another connection to the same database.
  std::unique_ptr<odbc::Connection> connect(const odbc::ConnectOptions& options = {}) const;
  void create_schema() { testing::create_schema(db()); }

 private:
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<odbc::Connection> connection_;
};

}  // namespace tolmira::testing

// Runs every TEST_P of the suite on both engines.
#define TOLMIRA_DB_TEST_SUITE(suite)                                                                   \
  INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                             \
                           ::testing::Values(::tolmira::odbc::Engine::sqlite,                          \
                                             ::tolmira::odbc::Engine::postgresql),                     \
                           ::tolmira::testing::engine_test_name)

// Runs every TEST_P of the suite on both engines and on a PostgreSQL
// database whose character type is C, for behaviour that hangs on which
// letters the database folds.
#define TOLMIRA_DB_TEST_SUITE_WITH_C_CTYPE(suite)                                                       \
  INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                             \
                           ::testing::Values(::tolmira::odbc::Engine::sqlite,                          \
                                             ::tolmira::odbc::Engine::postgresql,                      \
                                             ::tolmira::testing::TestDatabaseKind(                     \
                                                 ::tolmira::odbc::Engine::postgresql,                  \
                                                 ::tolmira::testing::TestLetters::c_ctype)),           \
                           ::tolmira::testing::engine_test_name)

// Runs every TEST_P of the suite on one engine, for behaviour that only that
// engine has.
#define TOLMIRA_DB_TEST_SUITE_ON(suite, engine) \
  INSTANTIATE_TEST_SUITE_P(Engine, suite, ::testing::Values(engine), ::tolmira::testing::engine_test_name)
