#pragma once
// What differs between the two database engines, in one place. Statements
// are otherwise written once, in the SQL that both engines run.
#include <cstdint>
#include <string_view>

namespace tolmira::odbc {

class Connection;
class Error;

enum class Engine { sqlite, postgresql };

// "SQLite" or "PostgreSQL".
std::wstring_view engine_name(Engine engine);

class Dialect {
 public:
  explicit Dialect(Engine engine) : engine_(engine) {}
  Engine engine() const { return engine_; }

  // The number the database gave to the identity column of the row that
  // this connection inserted last.
  std::int64_t last_insert_id(Connection& connection) const;

  // A table or view of that name exists (letter case ignored).
  bool table_exists(Connection& connection, std::wstring_view table) const;

  // The error says that a statement named a column the table does not have.
  bool is_unknown_column(const Error& error) const;

  // The error says that another connection held a lock for longer than the
  // wait allowed.
  bool is_busy(const Error& error) const;

  // The error is the statement's own rows': a constraint, a trigger or a
  // column refused a value, so that the same statement may succeed for
  // other rows. Not a busy lock, a lost connection, a missing table.
  bool is_row_refusal(const Error& error) const;

 private:
  Engine engine_;
};

}  // namespace tolmira::odbc
