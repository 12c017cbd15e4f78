/*
 * Collects rows of Values, stored row after row, and renders them as a parenthesized table for one
 * statement. On SQLite it is a VALUES list with a marker for each value, bound in stored order. On
 * PostgreSQL it is an unnest of one array marker per column, each bound as that column's values in
 * one array text. source and append_parameters must be used together so their markers and values
 * line up; key_condition and append_key_parameters form the same kind of pair.
 */
#include "platform/odbc/statement/value_rows.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/odbc/statement/array_text.h"

namespace tolmira::odbc {
namespace {

// Divided by the column count in max_rows: 3 columns give 400 rows.
constexpr std::size_t kSqliteValuesPerStatement = 1200;
constexpr std::size_t kPostgresqlRowsPerStatement = 1000;

// A key column is unnested as CITEXT[] so its comparisons ignore case; a text column uses TEXT[].
std::wstring_view ArrayType(RowValueKind kind) {
  switch (kind) {
    case RowValueKind::key:
      return L"CITEXT[]";
    case RowValueKind::integer:
      return L"INTEGER[]";
    case RowValueKind::timestamp:
      return L"TIMESTAMP[]";
    case RowValueKind::text:
      break;
  }
  return L"TEXT[]";
}

}  // namespace

ValueRows::ValueRows(Engine engine, std::vector<RowValueKind> columns)
    : engine_(engine), columns_(std::move(columns)) {
  if (columns_.empty()) throw std::invalid_argument("ValueRows: no columns");
}

std::size_t ValueRows::max_rows(Engine engine, std::size_t columns) {
  if (engine == Engine::postgresql) return kPostgresqlRowsPerStatement;
  // The inner max avoids dividing by zero, and the outer max keeps at least one row even for more
  // than 1200 columns.
  return std::max<std::size_t>(1, kSqliteValuesPerStatement / std::max<std::size_t>(1, columns));
}

void ValueRows::add(std::vector<Value> row) {
  if (row.size() != columns_.size()) throw std::invalid_argument("ValueRows: a row of the wrong width");
  for (Value& value : row) values_.push_back(std::move(value));
  ++rows_;
}

std::wstring ValueRows::source() const {
  std::wstring text;
  if (engine_ == Engine::sqlite) {
    std::wstring row = L"(?";
    for (std::size_t column = 1; column < columns_.size(); ++column) row += L", ?";
    row += L")";
    text = L"(VALUES ";
    // Two columns and two rows give "(VALUES (?, ?), (?, ?))".
    for (std::size_t i = 0; i < rows_; ++i) text += (i == 0 ? L"" : L", ") + row;
    return text + L")";
  }
  std::wstring names;
  text = L"(SELECT * FROM unnest(";
  for (std::size_t column = 0; column < columns_.size(); ++column) {
    const std::wstring separator = column == 0 ? L"" : L", ";
    text += separator + L"CAST(? AS " + std::wstring(ArrayType(columns_[column])) + L")";
    names += separator + L"column" + std::to_wstring(column + 1);
  }
  // Columns key and integer give "(SELECT * FROM unnest(CAST(? AS CITEXT[]), CAST(? AS INTEGER[]))
  // AS rows(column1, column2))", whatever the number of rows.
  return text + L") AS rows(" + names + L"))";
}

void ValueRows::append_parameters(std::vector<Value>& values) const {
  if (engine_ == Engine::sqlite) {
    values.insert(values.end(), values_.begin(), values_.end());
    return;
  }
  // One value for each column whatever the row count, matching the markers that source writes.
  for (std::size_t column = 0; column < columns_.size(); ++column) {
    values.emplace_back(array_text(ColumnValues(column)));
  }
}

std::wstring ValueRows::key_condition() const { return Dialect(engine_).text_keys_condition(rows_); }

void ValueRows::append_key_parameters(std::vector<Value>& values) const {
  // Takes the first key column; KeyColumn throws logic_error when there is none.
  for (Value& key : Dialect(engine_).text_keys_values(ColumnValues(KeyColumn()))) values.push_back(std::move(key));
}

std::size_t ValueRows::KeyColumn() const {
  const auto key = std::find(columns_.begin(), columns_.end(), RowValueKind::key);
  if (key == columns_.end()) throw std::logic_error("ValueRows: no key column");
  return static_cast<std::size_t>(key - columns_.begin());
}

std::vector<Value> ValueRows::ColumnValues(std::size_t column) const {
  std::vector<Value> values;
  // Values are row-major: with 2 columns, column 1 is read from indices 1, 3, 5 and so on.
  for (std::size_t row = 0; row < rows_; ++row) values.push_back(values_[row * columns_.size() + column]);
  return values;
}

}  // namespace tolmira::odbc
