#pragma once
// What differs between the two database engines, in one place. Statements
// are otherwise written once, in the SQL that both engines run.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/statement/value.h"

namespace tolmira::odbc {

class Connection;
class Error;

enum class Engine { sqlite, postgresql };

// Which letters a database's case-insensitive text columns take as equal
// to another case of themselves: SQLite's NOCASE the ASCII letters only;
// PostgreSQL's citext compares texts lowered under the database's character
// type (LC_CTYPE), so the ASCII letters only under C or POSIX (a cluster made
// without a locale), every letter under a UTF-8 one.
enum class KeyFolding { ascii, every_letter };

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

  // A trigger of that name exists on the table (letter case ignored).
  bool trigger_exists(Connection& connection, std::wstring_view table, std::wstring_view trigger) const;

  // An expression for the database's own time, by its clock in UTC, a number
  // of seconds ago: one `?` marker, the seconds (an integer; 0 for now). For
  // times that several machines write and compare, whose own clocks and
  // time zones may differ. Its values compare with each other, as a
  // TIMESTAMP column holds them, on one engine (PostgreSQL's TIMESTAMP,
  // SQLite's text "YYYY-MM-DD HH:MM:SS").
  std::wstring seconds_ago_sql() const;

  // How the connection's database folds the letters of case-insensitive
  // texts. On PostgreSQL it asks the database whether lower() folds a letter
  // beyond ASCII; Connection::key_folding keeps the answer.
  KeyFolding key_folding(Connection& connection) const;

  // The connection's commits from now on return without waiting for the
  // disk: a crash may lose the last of them, never leave the database
  // inconsistent (PostgreSQL's synchronous_commit off; SQLite's synchronous
  // NORMAL, which in WAL mode syncs at checkpoints only).
  void commit_without_waiting_for_disk(Connection& connection) const;
  // The connection's statements from now on are planned for what they are:
  // small reads by an index, many times a second, of a table whose rows come
  // and go. PostgreSQL then keeps a statement's plan from run to run once it
  // finds it as good as planning each run (plan_cache_mode auto: planning
  // each of thousands of small reads a second costs more than the reads; a
  // plan made while a table was nearly empty stays until the table's next
  // analyze, which autovacuum makes within a minute or so), compiles no
  // plan to machine code (jit off: a planner misjudging the table's rows may
  // think a compilation of tens to hundreds of milliseconds worth it at
  // every statement) and reads an index entry by entry rather than as a
  // bitmap (enable_bitmapscan off: an entry by entry scan marks the entries
  // of deleted rows dead the first time and skips them after, where a bitmap
  // scan compares each of them again at every statement until a vacuum).
  // SQLite has none of these.
  void plan_for_small_frequent_reads(Connection& connection) const;

  // The condition, after a text column whose texts compare without regard
  // to case, that holds for any of `count` (at least one) keys, and the
  // values of its markers (text_keys_values). SQLite gets an IN list, a
  // marker for each key. PostgreSQL gets one array of the keys, unnested in
  // a subquery and compared as citext: the planner then plans for a few rows
  // found by the column's index, with the statement's text the same for any
  // number of keys. With a list of a few hundred values it estimated each
  // value against the column's statistics (milliseconds of planning where a
  // key has several rows) and then chose to scan the whole table and compare
  // every row with the list (15 ms for 250 clients among 50,000 pending
  // updates, against 4 ms by the index); with the array itself in the
  // condition it counted the keys and still chose to scan the table.
  std::wstring text_keys_condition(std::size_t count) const;
  std::vector<Value> text_keys_values(std::vector<Value> keys) const;

  // One statement that makes the changes of several INSERT, UPDATE and
  // DELETE statements, all or nothing, with their parameter markers in the
  // same order; nullopt where the engine has no such statement. PostgreSQL
  // runs them as the parts of one WITH statement: one round trip to the
  // server and one transaction, where the statements one by one in a
  // transaction took a round trip each and one for each of the driver's
  // savepoints between them. Its parts all see the tables as they were
  // before the statement, so none may read what another one writes.
  std::optional<std::wstring> changes_as_one(const std::vector<std::wstring_view>& statements) const;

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
