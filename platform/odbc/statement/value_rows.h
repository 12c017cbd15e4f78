#pragma once
// Many rows of values that one statement reads as a table: the source of an
// INSERT ... SELECT or an UPDATE ... FROM, its columns named column1,
// column2, ... on both engines.
//
//   ValueRows rows(connection.engine(), {RowValueKind::key, RowValueKind::integer});
//   rows.add({L"00A0C9000001", 3});
//   std::vector<Value> values;
//   rows.append_parameters(values);
//   rows.append_key_parameters(values);
//   connection.execute(L"UPDATE T SET N = v.column2 FROM " + rows.source() +
//                      L" AS v WHERE T.KEY = v.column1 AND T.KEY " + rows.key_condition(), values);
//
// SQLite reads a VALUES list, a parameter marker for each value. PostgreSQL
// reads one array for each column, bound as one text and unnested: its
// driver spends microseconds on every bound value and its planner works
// through every row of a VALUES list, so that an update of 25 clients'
// rows (1,175 values) took about a millisecond before it began. The
// statement's text does not depend on the number of rows there, so it is
// prepared once.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/odbc/dialect.h"
#include "platform/odbc/statement/value.h"

namespace tolmira::odbc {

// What a column holds, so that PostgreSQL reads its array as that type.
enum class RowValueKind {
  text,
  key,  // a text that compares without regard to case: a key column's index serves it
  integer,
  timestamp,
};

class ValueRows {
 public:
  ValueRows(Engine engine, std::vector<RowValueKind> columns);

  // The most rows one statement should carry: on SQLite about twelve hundred
  // values (its driver grows a statement's list of values one at a time,
  // which costs the square of their number), on PostgreSQL a thousand.
  static std::size_t max_rows(Engine engine, std::size_t columns);

  // Adds a row, one value for each column in order (texts, numbers,
  // timestamps or NULL).
  void add(std::vector<Value> row);
  std::size_t size() const { return rows_; }

  // The table's text, in parentheses, for at least one row.
  std::wstring source() const;
  // Appends the values of its parameter markers, in order.
  void append_parameters(std::vector<Value>& values) const;

  // The condition, after the key column of the table that the statement
  // changes, that holds for the keys of the rows (their first key column)
  // only (Dialect::text_keys_condition), and appending the values of its
  // markers.
  // Without it PostgreSQL's planner would rather read the whole table and
  // hash it than look up a few hundred keys in its index.
  std::wstring key_condition() const;
  void append_key_parameters(std::vector<Value>& values) const;

 private:
  std::size_t KeyColumn() const;
  std::vector<Value> ColumnValues(std::size_t column) const;

  Engine engine_;
  std::vector<RowValueKind> columns_;
  std::vector<Value> values_;  // row by row
  std::size_t rows_ = 0;
};

}  // namespace tolmira::odbc
