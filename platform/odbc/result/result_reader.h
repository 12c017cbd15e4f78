#pragma once
// A statement's result read whole: the statement runs when the reader is
// made, read_rows fetches every row at once, and the cursor is closed when
// the reader goes, so that a recordset holds no cursor between its calls.
// The statement is the connection's kept one for its text (prepared on the
// first run on this connection), so a recordset opened again and again with
// new values is prepared once.
//
//   ResultReader result(connection, L"SELECT NAME, SIZE FROM T WHERE ID > ?", {7});
//   const std::vector<Row> rows = result.read_rows(2);
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/result/cell.h"
#include "platform/odbc/statement/kept_statements.h"
#include "platform/odbc/statement/statement.h"

namespace tolmira::odbc {

class ResultReader {
 public:
  // Prepares (unless kept) and runs the statement; throws odbc::Error.
  ResultReader(Connection& connection, std::wstring_view sql, const std::vector<Value>& parameters = {});

  // The result's columns (none for a statement that returns no rows).
  std::size_t column_count() const { return statement_->column_count(); }
  std::vector<std::wstring> column_names() const;

  // Fetches every row, each cut to its first `width` columns. A result of
  // fewer columns fails with 07009, a failed fetch with the driver's error;
  // no row is returned then.
  std::vector<Row> read_rows(std::size_t width);

 private:
  KeptStatement statement_;
};

}  // namespace tolmira::odbc
