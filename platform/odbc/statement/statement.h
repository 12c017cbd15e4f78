#pragma once
// One SQL statement on a Connection: prepared once, run with bound `?`
// parameters as often as needed, its result rows walked with fetch(). The
// result's column names are read on the first run that has columns and kept
// for the next.
//
// Every column of a fetched row is read as text (through SQL_C_WCHAR, in
// chunks, so long texts arrive whole) and kept until the next fetch; the
// typed getters convert that text. NULL reads as nullopt, distinct from an
// empty text. Columns are found by position (from 1, as in SQL) or by name,
// letter case ignored.
//
// The statement's handle is freed when the object goes, or when its
// connection disconnects (the statement then fails with SQLSTATE 08003).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/odbc/connection.h"
#include "platform/odbc/statement/value.h"

namespace tolmira::odbc {

// A result column by position (from 1) or by name.
class Column {
 public:
  Column(std::size_t position) : column_(position) {}
  Column(int position) : column_(position < 0 ? std::size_t{0} : static_cast<std::size_t>(position)) {}
  Column(std::wstring_view name) : column_(name) {}
  Column(const wchar_t* name) : column_(std::wstring_view(name != nullptr ? name : L"")) {}
  Column(const std::wstring& name) : column_(std::wstring_view(name)) {}

  const std::variant<std::size_t, std::wstring_view>& variant() const { return column_; }

 private:
  std::variant<std::size_t, std::wstring_view> column_;
};

class Statement {
 public:
  // Prepares the statement; throws odbc::Error.
  Statement(Connection& connection, std::wstring_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds the values to the `?` markers in order and runs the statement. A
  // cursor left open by an earlier run is closed first.
  void execute(const std::vector<Value>& parameters = {});

  // Moves to the next row; false after the last one (and for a statement
  // that returns no rows).
  bool fetch();

  // The current row's cells, taken out of the statement (which then has no
  // current row): the cheap way to keep a row. Throws without a row.
  std::vector<std::optional<std::wstring>> take_row();

  // Closes the cursor; the statement can be run again.
  void close() noexcept;

  // Rows changed by the last run; -1 when the driver does not know.
  std::int64_t rows_affected() const;

  std::size_t column_count() const;
  const std::wstring& column_name(std::size_t position) const;
  std::optional<std::size_t> find_column(std::wstring_view name) const;

  // Values of the current row. A column that is not in the result, or a
  // text that is not of the asked type, throws odbc::Error. (SQLite's driver
  // keeps 15 significant digits of a double.)
  std::optional<std::wstring> get_text(Column column) const;
  std::optional<std::int32_t> get_int32(Column column) const;
  std::optional<std::int64_t> get_int64(Column column) const;
  std::optional<double> get_double(Column column) const;
  std::optional<Timestamp> get_timestamp(Column column) const;

  struct State;

 private:
  friend class Connection;
  // Frees the handle before the connection disconnects.
  void release() noexcept;
  // The connection's state; throws when it has been closed.
  Connection::State& live_connection() const;

  std::size_t position_of(const Column& column) const;
  const std::optional<std::wstring>& cell(const Column& column) const;

  Connection* connection_;
  std::unique_ptr<State> state_;
};

}  // namespace tolmira::odbc
