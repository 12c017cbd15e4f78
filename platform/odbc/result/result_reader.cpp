/*
 * Runs a kept statement when the reader is constructed and reads the whole result in read_rows.
 * Any failure while executing or fetching marks the kept statement discarded before the exception
 * is rethrown, so that statement is not lent again. The KeptStatement destructor closes the cursor
 * when the reader goes.
 */
#include "platform/odbc/result/result_reader.h"

#include <utility>

#include "platform/odbc/error.h"
#include "platform/text/format.h"

namespace tolmira::odbc {

ResultReader::ResultReader(Connection& connection, std::wstring_view sql, const std::vector<Value>& parameters)
    : statement_(connection.keep(sql)) {
  try {
    statement_->execute(parameters);
  } catch (...) {
    statement_.discard();
    throw;
  }
}

std::vector<std::wstring> ResultReader::column_names() const {
  std::vector<std::wstring> names;
  // Column numbers start at 1, as they do in ODBC.
  for (std::size_t column = 1; column <= column_count(); ++column) names.push_back(statement_->column_name(column));
  return names;
}

std::vector<Row> ResultReader::read_rows(std::size_t width) {
  if (column_count() < width) {
    throw Error(sqlstate::kNoSuchColumn, text::format(L"The result has %d columns, %d are read",
                                                      static_cast<int>(column_count()), static_cast<int>(width)));
  }
  std::vector<Row> rows;
  try {
    while (statement_->fetch()) {
      rows.push_back(statement_->take_row());
      // Cuts each row to width cells; the check above ensures that width is no more than the
      // column count, so resize never adds cells.
      rows.back().resize(width);
    }
  } catch (...) {
    statement_.discard();
    throw;
  }
  return rows;
}

}  // namespace tolmira::odbc
