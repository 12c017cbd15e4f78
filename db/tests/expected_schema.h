#pragma once
// The tables of the Tolmira database and the stored query, each with its
// columns in binding order and the kind of value each column holds, written
// out independently of the DDL scripts so that the tests can compare them.
#include <string_view>
#include <vector>

namespace tolmira::db::tests {

enum class Kind { text, integer, timestamp };

struct Column {
  std::string_view name;
  Kind kind;
};

struct Relation {
  std::string_view name;
  std::vector<Column> columns;
  // The first column is numbered by the database on insert.
  bool numbered_by_database = false;
};

// The 24 tables: the 22 of db/sqlite.sql and db/postgresql.sql and the 2 of
// db/boot-changes-*.sql.
const std::vector<Relation>& expected_tables();

// The stored query qryLogWithErrDesc.
const Relation& expected_log_query();

}  // namespace tolmira::db::tests
