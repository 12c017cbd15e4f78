/*
 * Makes a private test database per test, on SQLite or PostgreSQL, and fills it from the source
 * tree's SQL scripts. TestDatabase owns a temporary folder and, for PostgreSQL, a maintenance
 * connection that creates and later drops a uniquely named database. DbTest builds a TestDatabase
 * from the test parameter in SetUp, opens a connection to it, and releases both in TearDown.
 * split_sql_script and run_sql_script run the schema scripts one statement at a time.
 */
#include "testing/db/db_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/connect/drivers.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace tolmira::odbc {
// Lets googletest print an Engine value in failure messages by its engine name.
void PrintTo(Engine engine, std::ostream* out) { *out << text::narrow(engine_name(engine)); }
}  // namespace tolmira::odbc

namespace tolmira::testing {
namespace {

// mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern string
// itself becomes the path.
std::filesystem::path make_temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolmira-db-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}

// A database name no other test process uses: only letters, digits and '_'.
std::wstring unique_database_name() {
  // The process id separates parallel test processes, the counter separates databases within one
  // process, and a random hex part is appended, e.g. "tolmira_test_4242_0_9f3a1c2b".
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  std::wostringstream name;
  name << L"tolmira_test_" << getpid() << L'_' << counter++ << L'_' << std::hex << random();
  return name.str();
}

// Letters of their own need template0, which holds no text that other
// letters could have sorted.
std::wstring_view creation_options(TestLetters letters) {
  // The result is appended right after the database name in CREATE DATABASE; the server kind
  // returns nothing, keeping the server's own defaults.
  switch (letters) {
    case TestLetters::c_ctype:
      return L" TEMPLATE template0 ENCODING 'UTF8' LC_CTYPE 'C' LC_COLLATE 'C'";
    case TestLetters::turkish:
      return L" TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8' LOCALE_PROVIDER icu ICU_LOCALE 'tr'";
    case TestLetters::server:
      break;
  }
  return L"";
}

std::wstring postgresql_server() {
  const char* server = std::getenv("TOLMIRA_TEST_PG");
  // An empty value counts as unset; the exception reaches the constructor's catch, which removes
  // the folder.
  if (server == nullptr || *server == '\0') {
    throw std::runtime_error(
        "TOLMIRA_TEST_PG is not set, so the PostgreSQL instance of this test cannot run. Start the test "
        "server with 'source testing/peers/postgresql.sh' (scripts/test.sh does this) and run the tests "
        "from that shell, or 'eval \"$(testing/peers/postgresql.sh env)\"' when it already runs.");
  }
  return text::widen(server);
}

std::wstring trim_right(std::wstring_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == L' ' || line[end - 1] == L'\t' || line[end - 1] == L'\r')) --end;
  return std::wstring(line.substr(0, end));
}

bool only_comments(std::wstring_view text) {
  std::wistringstream lines{std::wstring(text)};
  std::wstring line;
  // True when every line is blank or starts with "--" after trimming, and also for empty text.
  while (std::getline(lines, line)) {
    const std::wstring trimmed = text::trim(line);
    if (!trimmed.empty() && trimmed.rfind(L"--", 0) != 0) return false;
  }
  return true;
}

}  // namespace

std::wstring with_database(const std::wstring& connection_string, const std::wstring& database) {
  std::vector<odbc::Attribute> attributes = odbc::parse_connection_string(connection_string);
  odbc::set_attribute(attributes, L"Database", database);
  return odbc::compose_connection_string(attributes);
}

void PrintTo(const TestDatabaseKind& kind, std::ostream* out) {
  *out << engine_test_name({kind, 0});
}

// Also names the parameterised instances; SQLite ignores the letters, so every SQLite parameter is
// named "sqlite".
std::string engine_test_name(const ::testing::TestParamInfo<TestDatabaseKind>& info) {
  if (info.param.engine == odbc::Engine::sqlite) return "sqlite";
  switch (info.param.letters) {
    case TestLetters::c_ctype:
      return "postgresql_c_ctype";
    case TestLetters::turkish:
      return "postgresql_turkish";
    case TestLetters::server:
      break;
  }
  return "postgresql";
}

TestDatabase::TestDatabase(TestDatabaseKind kind) : engine_(kind.engine), folder_(make_temp_folder()) {
  try {
    if (engine_ == odbc::Engine::sqlite) {
      const std::filesystem::path file = folder_ / "test.db";
      // Opening the stream creates an empty test.db in the folder.
      std::ofstream created(file);
      connection_string_ = odbc::compose_connection_string(
          {{L"Driver", odbc::driver_for(engine_)}, {L"Database", text::widen(file.string())}});
      return;
    }
    const std::wstring server = postgresql_server();
    // Connects to the "postgres" database, since the new one does not exist yet; the connection is
    // kept so the destructor can drop the database.
    maintenance_ = std::make_unique<odbc::Connection>(with_database(server, L"postgres"));
    name_ = unique_database_name();
    maintenance_->execute(L"CREATE DATABASE " + name_ + std::wstring(creation_options(kind.letters)));
    connection_string_ = with_database(server, name_);
    odbc::Connection(connection_string_).execute(L"CREATE EXTENSION IF NOT EXISTS citext");
  } catch (const std::exception&) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

TestDatabase::~TestDatabase() {
  if (maintenance_ && !name_.empty()) {
    try {
      // WITH (FORCE) ends sessions still on the database; failures are recorded without throwing
      // from the destructor. For SQLite name_ is empty, so only the folder goes.
      maintenance_->execute(L"DROP DATABASE IF EXISTS " + name_ + L" WITH (FORCE)");
    } catch (const odbc::Error& error) {
      ADD_FAILURE() << "cannot drop the test database " << text::narrow(name_) << ": " << error.what();
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::wstring> split_sql_script(std::wstring_view script) {
  std::vector<std::wstring> statements;
  std::wstring current;
  std::size_t start = 0;
  // A statement ends at a line whose last non-blank character is ';'; a ';' inside a line does not
  // split. Lines "CREATE TABLE A (" and "X INT);" become "CREATE TABLE A (\nX INT)". The <= lets a
  // last line without '\n' be read.
  while (start <= script.size()) {
    std::size_t end = script.find(L'\n', start);
    if (end == std::wstring_view::npos) end = script.size();
    const std::wstring line = trim_right(script.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == L';') {
      current += line.substr(0, line.size() - 1);
      const std::wstring statement = text::trim(current);
      if (!only_comments(statement)) statements.push_back(statement);
      current.clear();
    } else {
      current += line + L'\n';
    }
  }
  // Leftover text that is more than comments has no closing ';', so the script is rejected.
  if (!only_comments(current)) {
    throw std::runtime_error("the SQL script ends with a statement that has no ';' at the end of its line: " +
                             text::narrow(text::trim(current)));
  }
  return statements;
}

void run_sql_script(odbc::Connection& connection, const std::filesystem::path& script) {
  // Binary mode keeps the CR characters, which trim_right then strips.
  std::ifstream file(script, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read the SQL script " + script.string());
  std::ostringstream content;
  content << file.rdbuf();
  for (const std::wstring& statement : split_sql_script(text::widen(content.str()))) {
    try {
      connection.execute(statement);
    } catch (const odbc::Error& error) {
      throw std::runtime_error(script.string() + ": " + error.what() + "\nin: " + text::narrow(statement));
    }
  }
}

void create_schema(odbc::Connection& connection) {
  const char* source = std::getenv("TOLMIRA_SOURCE_DIR");
  if (source == nullptr || *source == '\0') {
    throw std::runtime_error("TOLMIRA_SOURCE_DIR is not set (CTest sets it for every test)");
  }
  const std::filesystem::path folder = std::filesystem::path(source) / "db";
  const bool sqlite = connection.engine() == odbc::Engine::sqlite;
  // Engine schema first, then its boot changes, then the shared seed rows.
  run_sql_script(connection, folder / (sqlite ? "sqlite.sql" : "postgresql.sql"));
  run_sql_script(connection, folder / (sqlite ? "boot-changes-sqlite.sql" : "boot-changes-postgresql.sql"));
  run_sql_script(connection, folder / "seed.sql");
}

void DbTest::SetUp() {
  try {
    database_ = std::make_unique<TestDatabase>(GetParam());
    connection_ = connect();
  } catch (const std::exception& error) {
    // GTEST_FAIL is fatal and returns from SetUp, so derived fixtures check HasFatalFailure before
    // going on.
    GTEST_FAIL() << "no test database on " << engine_test_name({GetParam(), 0}) << ": " << error.what();
  }
}

void DbTest::TearDown() {
  // The connection closes before its database is dropped and its folder removed.
  connection_.reset();
  database_.reset();
}

std::unique_ptr<odbc::Connection> DbTest::connect(const odbc::ConnectOptions& options) const {
  // Each call opens a new connection, separate from connection_.
  return std::make_unique<odbc::Connection>(database_->connection_string(), options);
}

}  // namespace tolmira::testing
