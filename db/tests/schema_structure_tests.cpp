// The schema scripts create every table and the stored query with the
// columns the programs bind, in their order and of their kind, and every
// text compares without regard to case.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "db/tests/expected_schema.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/text.h"
#include "testing/db/db_fixture.h"

namespace tolmira::db::tests {
namespace {

using odbc::Engine;
using odbc::Statement;

std::wstring wide(std::string_view text) { return text::widen(text); }

std::wstring upper(std::string_view text) { return text::to_upper(wide(text)); }

// Lowers one character at a time; the stored texts here are plain letters, so that is enough.
std::wstring lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

// A column name in SQL: ORDER is a keyword and always written quoted.
std::wstring sql_name(std::string_view column) {
  // The PENDING column ORDER would otherwise parse as the keyword of ORDER BY.
  return column == "ORDER" ? L"\"ORDER\"" : wide(column);
}

std::vector<std::string> column_names(const Relation& relation) {
  std::vector<std::string> names;
  for (const Column& column : relation.columns) names.emplace_back(column.name);
  return names;
}

// A copy, so appending the query leaves the shared static list untouched.
std::vector<Relation> tables_and_query() {
  std::vector<Relation> all = expected_tables();
  all.push_back(expected_log_query());
  return all;
}

// The kind of value that the engine's catalog declares for each column of a
// table, in the table's order.
std::vector<std::pair<std::string, Kind>> declared_kinds(odbc::Connection& db, Engine engine,
                                                         std::string_view table) {
  const bool sqlite = engine == Engine::sqlite;
  Statement statement(db, sqlite ? L"SELECT name, type FROM pragma_table_info(?) ORDER BY cid"
                                 : L"SELECT column_name, udt_name FROM information_schema.columns "
                                   L"WHERE table_schema = current_schema() AND table_name = ? "
                                   L"ORDER BY ordinal_position");
  // PostgreSQL folds the unquoted names of the scripts to small letters.
  statement.execute({sqlite ? wide(table) : lower(wide(table))});
  std::vector<std::pair<std::string, Kind>> kinds;
  while (statement.fetch()) {
    // Upper-cased so the checks below do not depend on how the script spelled the type.
    const std::wstring type = text::to_upper(statement.get_text(2).value_or(L""));
    Kind kind = Kind::text;
    // PostgreSQL reports its integer columns by the type name int4.
    if (type == L"INTEGER" || type == L"INT4") {
      kind = Kind::integer;
    } else if (type == L"TIMESTAMP") {
      kind = Kind::timestamp;
    } else if (sqlite ? type.rfind(L"VARCHAR(", 0) != 0 : type != L"CITEXT") {
      ADD_FAILURE() << table << " declares the type " << text::narrow(type);
    }
    // The catalog name is upper-cased to match the expected names, which PostgreSQL holds in small
    // letters.
    kinds.emplace_back(text::narrow(text::to_upper(statement.get_text(1).value_or(L""))), kind);
  }
  return kinds;
}

class SchemaStructureTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_schema();
  }
};

// Column names come from the result of SELECT *, upper-cased, so both the order and the spelling
// of each table and of the query are checked.
TEST_P(SchemaStructureTest, EveryTableAndTheQueryReturnTheirColumnsInBindingOrder) {
  for (const Relation& relation : tables_and_query()) {
    SCOPED_TRACE(relation.name);
    Statement statement(db(), L"SELECT * FROM " + wide(relation.name));
    statement.execute();
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= statement.column_count(); ++i) {
      names.push_back(text::narrow(text::to_upper(statement.column_name(i))));
    }
    EXPECT_EQ(names, column_names(relation));
  }
}

// Only the tables are checked: the query is not among expected_tables.
TEST_P(SchemaStructureTest, EveryColumnHoldsItsKindOfValue) {
  for (const Relation& relation : expected_tables()) {
    SCOPED_TRACE(relation.name);
    std::vector<std::pair<std::string, Kind>> expected;
    for (const Column& column : relation.columns) expected.emplace_back(column.name, column.kind);
    EXPECT_EQ(declared_kinds(db(), engine(), relation.name), expected);
  }
}

TEST_P(SchemaStructureTest, HoldsTheTablesAndTheQueryAndNothingElse) {
  // SQLite's own bookkeeping tables start with "sqlite" and are left out; on PostgreSQL the
  // current schema's tables and views are listed.
  Statement statement(db(), engine() == Engine::sqlite
                                ? L"SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                  L"AND name NOT LIKE 'sqlite%'"
                                : L"SELECT table_name FROM information_schema.tables "
                                  L"WHERE table_schema = current_schema()");
  statement.execute();
  std::set<std::string> found;
  while (statement.fetch()) found.insert(text::narrow(text::to_upper(*statement.get_text(1))));

  std::set<std::string> expected;
  for (const Relation& relation : tables_and_query()) expected.insert(text::narrow(upper(relation.name)));
  // As sets, the order does not matter, but any extra or missing table or view fails.
  EXPECT_EQ(found, expected);
}

// One row in every table with a mixed-case text in each text column; each
// text is then found with the same text in capitals and in small letters.
TEST_P(SchemaStructureTest, EveryTextColumnComparesWithoutRegardToCase) {
  for (const Relation& relation : expected_tables()) {
    SCOPED_TRACE(relation.name);
    std::wstring columns;
    std::wstring markers;
    std::vector<odbc::Value> values;
    // A column the database numbers is left out so the database fills it, and timestamps are left
    // out as they have no text form to use; every integer column gets 7.
    for (std::size_t i = relation.numbered_by_database ? 1 : 0; i < relation.columns.size(); ++i) {
      const Column& column = relation.columns[i];
      if (column.kind == Kind::timestamp) continue;
      columns += (columns.empty() ? L"" : L", ") + sql_name(column.name);
      markers += markers.empty() ? L"?" : L", ?";
      if (column.kind == Kind::text) {
        values.emplace_back(L"Mixed Case " + wide(column.name));
      } else {
        values.emplace_back(std::int32_t{7});
      }
    }
    // One insert per table, e.g. INSERT INTO CLNTVIEW (VIEWNAME, GROUP1, GROUP2, GROUP3, USERID)
    // VALUES (?, ?, ?, ?, ?).
    db().execute(L"INSERT INTO " + wide(relation.name) + L" (" + columns + L") VALUES (" + markers + L")",
                 values);

    // The seeded tables already hold a row, but its texts differ from the Mixed Case ones, so a
    // count of exactly 1 can only come from the new row.
    for (const Column& column : relation.columns) {
      if (column.kind != Kind::text) continue;
      SCOPED_TRACE(column.name);
      const std::wstring stored = L"Mixed Case " + wide(column.name);
      const std::wstring query =
          L"SELECT count(*) FROM " + wide(relation.name) + L" WHERE " + sql_name(column.name) + L" = ?";
      // For CLNTVIEW, "MIXED CASE VIEWNAME" and "mixed case viewname" must both find the stored
      // "Mixed Case VIEWNAME".
      EXPECT_EQ(db().query_int64(query, {text::to_upper(stored)}), 1);
      EXPECT_EQ(db().query_int64(query, {lower(stored)}), 1);
    }
  }
}

// Keys are unique without regard to case, as the programs look rows up.
TEST_P(SchemaStructureTest, KeysDifferingOnlyInCaseCollide) {
  // Each key differs from a seeded row only in case, e.g. "ALL CLIENTS" against "All Clients", so
  // the insert must be refused with odbc::Error.
  const struct {
    const wchar_t* insert;
    const wchar_t* key;
  } cases[] = {
      {L"INSERT INTO CLNTVIEW (VIEWNAME) VALUES (?)", L"ALL CLIENTS"},
      {L"INSERT INTO GROUPTYPE (GROUPNM) VALUES (?)", L"GROUP1"},
      {L"INSERT INTO PARAMTR (DBNAME) VALUES (?)", L"TOLMIRA"},
      {L"INSERT INTO LOGOPTIONS (DBNAME) VALUES (?)", L"tolmira"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::narrow(c.insert));
    EXPECT_THROW(db().execute(c.insert, {c.key}), odbc::Error);
  }
  // PENDING holds no seeded row, so one is added first; the second pair differs from it only in
  // case in both columns.
  db().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM) VALUES (?, ?)", {L"00A0C9112233", L"Viewer"});
  EXPECT_THROW(db().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM) VALUES (?, ?)",
                            {L"00a0c9112233", L"VIEWER"}),
               odbc::Error);
}

// Instantiates this fixture's TEST_P tests for each engine.
TOLMIRA_DB_TEST_SUITE(SchemaStructureTest);

}  // namespace
}  // namespace tolmira::db::tests
